#include "main/boot_language.hpp"

#include "base/utf8.hpp"
#include "base/whole_number.hpp"
#include "platform/spawn.hpp"

#include <charconv>
#include <cstdint>

namespace shell {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view last_token(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && is_space(text[end - 1])) {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && !is_space(text[begin - 1])) {
        --begin;
    }
    return text.substr(begin, end - begin);
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    return base::whole_number<std::uint32_t>(text);
}

}  // namespace

std::optional<std::string> installer_language(std::string_view reg_output) {
    const std::string text = base::lossy_utf8(reg_output);
    const auto value = parse_decimal_u32(last_token(text));
    if (!value) {
        return std::nullopt;
    }
    switch (*value & 0x3FF) {
    case 0x29:
        return "fa";
    case 0x09:
        return "en";
    case 0x01:
        return "ar";
    default:
        return "";
    }
}

std::string boot_language(const std::vector<std::string>& maker_keys, std::string_view product, const RegRunner& run) {
    for (const std::string& key : maker_keys) {
        const std::string path = "HKCU\\Software\\" + key + "\\" + std::string(product);
        const auto output = run({"query", path, "/v", "Installer Language"});
        if (!output) {
            continue;
        }
        if (auto language = installer_language(*output)) {
            return std::move(*language);
        }
    }
    return "";
}

std::vector<std::string> maker_keys(std::string_view publisher, std::string_view identifier) {
    std::vector<std::string> keys;
    if (!publisher.empty()) {
        keys.emplace_back(publisher);
    }
    const std::size_t dot = identifier.find('.');
    if (dot != std::string_view::npos) {
        const std::string_view rest = identifier.substr(dot + 1);
        keys.emplace_back(rest.substr(0, rest.find('.')));
    }
    return keys;
}

std::optional<std::string> run_reg(const std::vector<std::string>& args) {
    auto result = platform::run_and_wait("reg", args);
    if (!result) {
        return std::nullopt;
    }
    return std::move(result->out);
}

}  // namespace shell
