/*
 * Turns the host text of a URL into its serialised form, or an error text for the kind of failure.
 * parse_host picks one of three paths: a leading '[' leads to the IPv6 parser and serialiser, an
 * opaque host is checked and encoded as it stands, and the rest is percent-decoded, checked,
 * converted to ASCII label by label and only then tested for being an IPv4 address. That order
 * matters, because escapes and fullwidth digits can hide a number until the conversion is done.
 */
#include "base/url_host.hpp"

#include "base/ascii.hpp"

#include <idn2.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "base/percent_encoding.hpp"
#include "base/utf8.hpp"

namespace base {
namespace {

constexpr std::string_view kInvalidIpv4 = "invalid IPv4 address";
constexpr std::string_view kInvalidIpv6 = "invalid IPv6 address";
constexpr std::string_view kInvalidHostCharacter = "invalid host character";
constexpr std::string_view kInvalidDomain = "invalid international domain name";

// NUL is tested on its own because a string_view built from a literal ends at the first NUL, so
// the list could not hold it.
bool is_forbidden_host_byte(unsigned char byte) {
    return byte == 0 ||
           std::string_view("\t\n\r #/:<>?@[\\]^|").find(static_cast<char>(byte)) != std::string_view::npos;
}

// Stricter than the host set: control characters and '%' are out too. Bytes from 0x80 up pass,
// since this also runs before international labels are converted.
bool is_forbidden_domain_byte(unsigned char byte) {
    return is_forbidden_host_byte(byte) || byte < 0x20 || byte == '%' || byte == 0x7F;
}

bool has_forbidden_domain_byte(std::string_view text) {
    for (const char c : text) {
        if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) {
            return true;
        }
    }
    return false;
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Keeps empty labels, so "a..b" gives "a", "", "b" and "a." ends in an empty part. The result
// holds at least one element, which lets callers use back() unchecked. The parts are views into
// `text` and must not outlive it.
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// A value above 2^32 stays above it, which is all the callers need to know.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned radix = 10;
    // Hex has to be tested before octal, as both start with '0'. A lone "0" stays decimal, and
    // "0x" with no digits after it counts as zero.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    } else if (text.size() >= 2 && text[0] == '0') {
        text.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (radix == 16 && ascii_lower(c) >= 'a' && ascii_lower(c) <= 'f') {
            digit = static_cast<unsigned>(ascii_lower(c) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        if (digit >= radix) {
            return std::nullopt;
        }
        // Freezing the value past 2^40 prevents overflow: one more step from there gives at most
        // 2^44 + 15, well within 64 bits. The loop runs on, so later characters are still checked
        // as digits.
        value = value > (std::uint64_t{1} << 40) ? value : value * radix + digit;
    }
    return value;
}

bool ends_in_number(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1) {
            return false;
        }
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    // An all-digit label counts even when it is no valid number: "09" is bad octal, yet answering
    // true sends the host to parse_ipv4, which rejects it, instead of letting it pass as a domain.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
        return true;
    }
    return parse_ipv4_number(last).has_value();
}

[[nodiscard]] std::expected<std::string, std::string> parse_ipv4(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1) {
        parts.pop_back();
    }
    if (parts.size() > 4) {
        return std::unexpected(std::string(kInvalidIpv4));
    }
    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        const auto number = parse_ipv4_number(part);
        if (!number) {
            return std::unexpected(std::string(kInvalidIpv4));
        }
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) {
            return std::unexpected(std::string(kInvalidIpv4));
        }
    }
    const std::uint64_t last_limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= last_limit) {
        return std::unexpected(std::string(kInvalidIpv4));
    }
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        address += numbers[i] << (8 * (3 - i));
    }
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift > 0) {
            out += '.';
        }
    }
    return out;
}

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = ascii_lower(c);
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return std::nullopt;
}

// Expects the text between the brackets and fills the pieces from the left. `compress` remembers
// the index just after "::", and the pieces read after it are moved to the right end once the text
// is done.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6_pieces(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t at = 0;
    const auto current = [&]() -> int { return at < input.size() ? input[at] : -1; };
    if (current() == ':') {
        if (at + 1 >= input.size() || input[at + 1] != ':') {
            return std::nullopt;
        }
        at += 2;
        // The "::" itself takes one slot, left at zero, so it stands for at least one piece.
        compress = ++piece;
    }
    while (current() != -1) {
        if (piece == 8) {
            return std::nullopt;
        }
        if (current() == ':') {
            if (compress) {
                return std::nullopt;
            }
            ++at;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && current() != -1 && hex_digit(static_cast<char>(current()))) {
            value = value * 16 + static_cast<unsigned>(*hex_digit(static_cast<char>(current())));
            ++at;
            ++length;
        }
        if (current() == '.') {
            if (length == 0) {
                return std::nullopt;
            }
            // The digits just read as hex are really the first decimal number of an embedded IPv4
            // address, so step back and read them again.
            at -= length;
            if (piece > 6) {
                return std::nullopt;
            }
            int numbers_seen = 0;
            while (current() != -1) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (current() != '.' || numbers_seen >= 4) {
                        return std::nullopt;
                    }
                    ++at;
                }
                if (current() < '0' || current() > '9') {
                    return std::nullopt;
                }
                while (current() >= '0' && current() <= '9') {
                    const auto number = static_cast<unsigned>(current() - '0');
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return std::nullopt;
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) {
                        return std::nullopt;
                    }
                    ++at;
                }
                // Two numbers share a piece: 1 then 2 gives 0x0102.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) {
                    ++piece;
                }
            }
            if (numbers_seen != 4) {
                return std::nullopt;
            }
            break;
        }
        if (current() == ':') {
            ++at;
            if (current() == -1) {
                return std::nullopt;
            }
        } else if (current() != -1) {
            return std::nullopt;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        // Moves the pieces after the gap to the end, last one first. For "1::2" `compress` is 2
        // and `piece` is 3, so one swap exchanges slots 2 and 7, leaving 1, six zeros and 2.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

// The first longest run of two or more zero pieces is written as "::".
std::string serialise_ipv6(const std::array<std::uint16_t, 8>& address) {
    std::size_t best_start = 8;
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < 8 && address[end] == 0) {
            ++end;
        }
        if (end - i > best_length) {
            best_start = i;
            best_length = end - i;
        }
        i = end;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "[";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == best_start) {
            // An earlier piece has already written its own ':', so one more completes "::"; only
            // at the start are both needed. After the loop's increment `i` is on the first piece
            // past the run: 1,0,0,0,0,0,0,2 becomes "[1::2]".
            out += i == 0 ? "::" : ":";
            i += best_length - 1;
            continue;
        }
        std::string piece;
        // Puts each higher digit in front, which leaves out leading zeros; the empty test makes a
        // zero piece print "0".
        for (unsigned value = address[i]; value != 0 || piece.empty(); value >>= 4) {
            piece.insert(piece.begin(), kDigits[value & 0xF]);
        }
        out += piece;
        if (i != 7) {
            out += ':';
        }
    }
    out += ']';
    return out;
}

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// Labels of plain ASCII only need lower-casing; the others, and every
// punycode label, go through UTS #46 processing so that they are mapped,
// normalised and checked the way browsers do.
[[nodiscard]] std::expected<std::string, std::string> domain_to_ascii(std::string_view domain) {
    std::string out;
    bool first = true;
    for (const auto label : split_dots(domain)) {
        if (!first) {
            out += '.';
        }
        first = false;
        const bool punycode = label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
                              label[2] == '-' && label[3] == '-';
        if (is_ascii(label) && !punycode) {
            for (const char c : label) {
                out += ascii_lower(c);
            }
            continue;
        }
        const std::string text(label);
        char* converted = nullptr;
        // Nontransitional processing keeps characters such as 'ß' rather than mapping them to
        // "ss"; the NFC flag has the input normalised.
        const int rc = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                      reinterpret_cast<std::uint8_t**>(&converted),
                                      IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
        // Taking ownership before looking at `rc` frees the buffer on the error return too.
        const std::unique_ptr<char, FreeDeleter> owner(converted);
        if (rc != IDN2_OK) {
            return std::unexpected(std::string(kInvalidDomain));
        }
        out += converted;
    }
    // An empty domain arrives here as one empty label, which passes the loop without adding
    // anything.
    if (out.empty()) {
        return std::unexpected(std::string(kInvalidDomain));
    }
    return out;
}

}  // namespace

std::expected<std::string, std::string> parse_host(std::string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') {
            return std::unexpected(std::string(kInvalidIpv6));
        }
        const auto pieces = parse_ipv6_pieces(input.substr(1, input.size() - 2));
        if (!pieces) {
            return std::unexpected(std::string(kInvalidIpv6));
        }
        return serialise_ipv6(*pieces);
    }
    if (is_opaque) {
        // '%' is not in this set, so escapes already in an opaque host are accepted; they are not
        // decoded.
        for (const char c : input) {
            if (is_forbidden_host_byte(static_cast<unsigned char>(c))) {
                return std::unexpected(std::string(kInvalidHostCharacter));
            }
        }
        std::string out;
        percent_encode_append(out, input, EncodeSet::c0_control);
        return out;
    }
    // Decoding comes first so that an escaped character is judged as what it stands for: "%41" is
    // an ordinary letter, while "%2F" becomes '/' and is refused below.
    const std::string decoded = percent_decode(input);
    // Bytes that are not UTF-8 would decode to U+FFFD, which no domain may hold.
    // Checking the forbidden characters first also keeps a NUL from cutting
    // the text that the IDNA library sees.
    if (!is_valid_utf8(decoded) || has_forbidden_domain_byte(decoded)) {
        return std::unexpected(std::string(kInvalidHostCharacter));
    }
    auto ascii = domain_to_ascii(decoded);
    if (!ascii) {
        return ascii;
    }
    // Checked again because the mapping can yield ASCII characters that were not there before,
    // such as '/' from its fullwidth form.
    if (has_forbidden_domain_byte(*ascii)) {
        return std::unexpected(std::string(kInvalidHostCharacter));
    }
    if (ends_in_number(*ascii)) {
        return parse_ipv4(*ascii);
    }
    return ascii;
}

}  // namespace base
