#include "main/script_quote.hpp"

#include "base/utf8.hpp"

#include <glib.h>

#include <cstdio>

namespace shell {

namespace {

bool needs_code_point_escape(gunichar c) {
    if (g_unichar_ismark(c)) {
        return true;
    }
    switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::string quote_script_string(std::string_view value) {
    const std::string text = base::lossy_utf8(value);
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end) {
        const gunichar c = g_utf8_get_char(p);
        const char* next = g_utf8_next_char(p);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case 0:
            out += "\\x00";
            break;
        default:
            if (needs_code_point_escape(c)) {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
                out += escape;
            } else {
                out.append(p, next);
            }
        }
        p = next;
    }
    out += '"';
    return out;
}

}  // namespace shell
