/*
 * Checks UTF-8 text without decoding it to code points. sequence_length judges one sequence at a
 * given position, and the three public functions step through the text with its result: one swaps
 * ill-formed parts for U+FFFD, one stops at the first of them, and one looks for a character cut
 * off by the end of the buffer. As that result is never zero, their loops advance or return.
 */
#include "base/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace base {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `at`, or the length of the
// maximal subpart of an ill-formed one as a negative number.
int sequence_length(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    if (lead < 0x80) {
        return 1;
    }
    int need = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        // The narrowed ranges shut out overlong forms (after E0 and F0), surrogates (after ED) and
        // values above U+10FFFF (after F4).
        if (lead == 0xE0) {
            low = 0xA0;
        }
        if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) {
            low = 0x90;
        }
        if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return -1;
    }
    // Only the first continuation byte has a narrowed range.
    for (int i = 1; i <= need; ++i) {
        const std::size_t next = at + static_cast<std::size_t>(i);
        if (next >= bytes.size()) {
            return -i;
        }
        const auto byte = static_cast<std::uint8_t>(bytes[next]);
        if (byte < low || byte > high) {
            // The offending byte is not counted, so it is examined again as a possible lead: E2 82
            // 41 gives -2, which lossy_utf8 turns into one U+FFFD followed by 'A'.
            return -i;
        }
        low = 0x80;
        high = 0xBF;
    }
    return need + 1;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const int length = sequence_length(bytes, at);
        if (length > 0) {
            out.append(bytes.substr(at, static_cast<std::size_t>(length)));
            at += static_cast<std::size_t>(length);
        } else {
            out.append(kReplacement);
            at += static_cast<std::size_t>(-length);
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const int length = sequence_length(bytes, at);
        if (length < 0) {
            return false;
        }
        at += static_cast<std::size_t>(length);
    }
    return true;
}

std::size_t utf8_ready_length(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const int length = sequence_length(bytes, at);
        if (length > 0) {
            at += static_cast<std::size_t>(length);
            continue;
        }
        // A lead byte whose continuation bytes ran out at the end is a character cut off.
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        // For 41 E2 82 the sequence at 1 gives -2, and 1 + 2 reaches the size 3, so the result is
        // 1.
        const bool cut_off = lead >= 0xC2 && lead <= 0xF4 && at + static_cast<std::size_t>(-length) == bytes.size();
        return cut_off ? at : bytes.size();
    }
    return bytes.size();
}

}  // namespace base
