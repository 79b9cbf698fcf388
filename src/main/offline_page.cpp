#include "main/offline_page.hpp"

#include "base/json_text.hpp"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

namespace shell {

int load_error_status(GQuark domain, int code) {
    if (domain == G_RESOLVER_ERROR) {
        return code == G_RESOLVER_ERROR_NOT_FOUND || code == G_RESOLVER_ERROR_TEMPORARY_FAILURE ? 13 : 0;
    }
    if (domain == G_IO_ERROR) {
        switch (code) {
        case G_IO_ERROR_CONNECTION_REFUSED:
            return 12;
        case G_IO_ERROR_TIMED_OUT:
            return 7;
        case G_IO_ERROR_HOST_UNREACHABLE:
        case G_IO_ERROR_NETWORK_UNREACHABLE:
            return 6;
        case G_IO_ERROR_CONNECTION_CLOSED:
            return 10;
        case G_IO_ERROR_NOT_CONNECTED:
            return 11;
        default:
            return 0;
        }
    }
    // A load that another load or a policy decision replaced, or one that a
    // plugin took over, was not a failure the user needs to hear about.
    if ((domain == WEBKIT_NETWORK_ERROR && code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
        (domain == WEBKIT_POLICY_ERROR && code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
        (domain == WEBKIT_PLUGIN_ERROR && code == WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) {
        return kLoadCancelled;
    }
    return 0;
}

int tls_error_status(unsigned certificate_flags) {
    if (certificate_flags & G_TLS_CERTIFICATE_BAD_IDENTITY) {
        return 1;
    }
    if (certificate_flags & G_TLS_CERTIFICATE_EXPIRED) {
        return 2;
    }
    if (certificate_flags & G_TLS_CERTIFICATE_REVOKED) {
        return 4;
    }
    return 5;
}

int load_failure_status(const framework::LoadFailure& failure) {
    if (failure.error_domain == "tls") {
        return tls_error_status(static_cast<unsigned>(failure.error_code));
    }
    return load_error_status(g_quark_try_string(failure.error_domain.c_str()), failure.error_code);
}

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string script_string_literal(std::string_view text) {
    // JSON escapes quotes, backslashes and controls. "<" and ">" would let
    // "</script>" or "<!--" end the element, and U+2028/U+2029 end a line in
    // older script engines, so they are escaped as well.
    const std::string json = base::to_json_text(nlohmann::json(std::string(text)));
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
                   (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
            out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string offline_page_html(std::string_view title, int status, std::string_view retry_url) {
    const std::string safe_title = html_escape(title);
    const std::string code = html_escape("کدِ خطا · error " + std::to_string(status));
    std::string html;
    html +=
        "<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>";
    html += safe_title;
    html +=
        "</title><style>"
        "html,body{margin:0;height:100%;background:#0b1220;color:#e6edf6;"
        "font-family:Vazirmatn,\"Segoe UI\",Tahoma,sans-serif}"
        "main{min-height:100%;box-sizing:border-box;display:flex;flex-direction:column;"
        "align-items:center;justify-content:center;gap:14px;padding:24px;text-align:center}"
        "h1{font-size:22px;margin:0}"
        "p{margin:0;color:#9fb0c8;line-height:1.9;max-width:520px}"
        ".en{direction:ltr;font-size:13px;color:#7f8ea6}"
        "button{margin-top:8px;padding:10px 26px;border-radius:12px;border:0;background:#2f8f5b;"
        "color:#fff;font-size:15px;cursor:pointer}"
        "small{color:#56657d;direction:ltr;unicode-bidi:isolate}"
        "</style></head><body><main><div style=\"font-size:44px\">\U0001F4E1</div><h1>";
    html += safe_title;
    html +=
        "</h1><p>به کارسازِ تولوی دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان دوباره میکوشیم.</p>"
        "<p class=\"en\">The Tolvi server cannot be reached. Check the internet connection — we retry every 10 seconds.</p>"
        "<button id=\"r\">دوباره بکوش · Retry</button><small>";
    html += code;
    html += "</small></main><script>var U=";
    html += script_string_literal(retry_url);
    html +=
        ";function go(){location.replace(U)}document.getElementById(\"r\").onclick=go;setInterval(go,10000);"
        "</script></body></html>";
    return html;
}

}  // namespace shell
