#include "base/base64_decode.hpp"

#include <array>
#include <cstdint>

namespace base {
namespace {

constexpr std::int8_t kSkip = -2;
constexpr std::int8_t kBad = -1;

constexpr std::array<std::int8_t, 256> make_table() {
    std::array<std::int8_t, 256> table{};
    table.fill(kBad);
    for (std::size_t i = 0; i < 26; ++i) {
        table['A' + i] = static_cast<std::int8_t>(i);
        table['a' + i] = static_cast<std::int8_t>(26 + i);
    }
    for (std::size_t i = 0; i < 10; ++i) {
        table['0' + i] = static_cast<std::int8_t>(52 + i);
    }
    table['+'] = 62;
    table['/'] = 63;
    for (const char c : {'\t', '\n', '\r', ' '}) {
        table[static_cast<unsigned char>(c)] = kSkip;
    }
    return table;
}

constexpr std::array<std::int8_t, 256> kTable = make_table();

}  // namespace

std::expected<std::string, std::string> decode_base64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        const std::int8_t value = kTable[static_cast<unsigned char>(c)];
        if (value == kSkip) {
            continue;
        }
        if (value == kBad) {
            return std::unexpected(std::string(kBadBase64));
        }
        bits = ((bits << 6) | static_cast<std::uint32_t>(value)) & 0xFFFFFFu;
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<char>((bits >> held) & 0xFFu));
        }
    }
    return out;
}

}  // namespace base
