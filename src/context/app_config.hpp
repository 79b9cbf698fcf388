#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace context {

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string_view pre_release;
    std::string_view build;

    friend constexpr bool operator==(const SemVer&, const SemVer&) = default;
};

// Reads "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; numeric parts have no leading zero.
constexpr std::optional<SemVer> parse_semver(std::string_view text) {
    const auto read_number = [&text]() -> std::optional<std::uint64_t> {
        std::size_t n = 0;
        std::uint64_t value = 0;
        while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
            const std::uint64_t digit = static_cast<std::uint64_t>(text[n] - '0');
            if (value > (UINT64_MAX - digit) / 10) {
                return std::nullopt;
            }
            value = value * 10 + digit;
            ++n;
        }
        if (n == 0 || (n > 1 && text[0] == '0')) {
            return std::nullopt;
        }
        text.remove_prefix(n);
        return value;
    };
    const auto read_dot = [&text]() {
        if (text.empty() || text.front() != '.') {
            return false;
        }
        text.remove_prefix(1);
        return true;
    };
    const auto valid_tail = [](std::string_view tail) {
        if (tail.empty() || tail.front() == '.' || tail.back() == '.' || tail.find("..") != std::string_view::npos) {
            return false;
        }
        for (char c : tail) {
            const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                            c == '.';
            if (!ok) {
                return false;
            }
        }
        return true;
    };

    SemVer v;
    const auto major = read_number();
    if (!major || !read_dot()) {
        return std::nullopt;
    }
    const auto minor = read_number();
    if (!minor || !read_dot()) {
        return std::nullopt;
    }
    const auto patch = read_number();
    if (!patch) {
        return std::nullopt;
    }
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    const std::size_t plus = text.find('+');
    std::string_view before_build = text.substr(0, plus);
    if (plus != std::string_view::npos) {
        v.build = text.substr(plus + 1);
        if (!valid_tail(v.build)) {
            return std::nullopt;
        }
    }
    if (!before_build.empty()) {
        if (before_build.front() != '-') {
            return std::nullopt;
        }
        v.pre_release = before_build.substr(1);
        if (!valid_tail(v.pre_release)) {
            return std::nullopt;
        }
    }
    return v;
}

inline constexpr std::string_view kProductName = "Tolvi-system-monitor";
inline constexpr std::string_view kVersionText = "1.0.0";
// Reverse-domain identifier; its second part is the maker key of the boot-language lookup.
inline constexpr std::string_view kIdentifier = "io.tolvi.desktop.system-monitor";

constexpr std::string_view identifier_part(std::string_view identifier, std::size_t index) {
    for (; index > 0; --index) {
        const std::size_t dot = identifier.find('.');
        if (dot == std::string_view::npos) {
            return {};
        }
        identifier.remove_prefix(dot + 1);
    }
    return identifier.substr(0, identifier.find('.'));
}

inline constexpr std::string_view kMakerKey = identifier_part(kIdentifier, 1);

struct ProductInfo {
    std::string_view name;
    SemVer version;
    std::string_view authors;
    std::string_view description;
    std::string_view package_name;
};

static_assert(parse_semver(kVersionText).has_value(), "the product version must be a semantic version");

inline constexpr ProductInfo kProductInfo{
    .name = kProductName,
    .version = *parse_semver(kVersionText),
    .authors = "Tolvi",
    .description = "Tolvi desktop standalone \u2014 system-monitor",
    .package_name = "tolvi_system_monitor",
};

inline constexpr std::size_t kWindowIconBytes = 16 * 16 * 4;

// The default icon of every window: 16 x 16 RGBA pixels, rows from the top.
std::span<const std::uint8_t, kWindowIconBytes> window_icon();

// Build settings; the shipped program never reads them from the environment.
std::string_view panel_start_url();
std::string_view second_origin();
std::string_view maker_domain();

}  // namespace context
