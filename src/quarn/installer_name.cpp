#include "quarn/installer_name.hpp"

#include <algorithm>

#include "base/ascii.hpp"

namespace quarn {
namespace {

constexpr std::size_t kMaxNameBytes = 128;

bool is_kept(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

}  // namespace

std::expected<std::string, std::string> check_installer_name(std::string_view name) {
    const auto separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        name.remove_prefix(separator + 1);
    }
    std::string cleaned;
    std::ranges::copy_if(name, std::back_inserter(cleaned), is_kept);
    const auto first = cleaned.find_first_not_of('.');
    cleaned = first == std::string::npos ? std::string()
                                         : cleaned.substr(first, cleaned.find_last_not_of('.') - first + 1);
    if (cleaned.empty() || cleaned.size() > kMaxNameBytes) {
        return std::unexpected("bad installer name");
    }
    const bool accepted = std::ranges::any_of(kInstallerSuffixes, [&](std::string_view suffix) {
        return base::ends_with_ignoring_ascii_case(cleaned, suffix);
    });
    if (!accepted) {
        return std::unexpected("unsupported installer kind");
    }
    return cleaned;
}

}  // namespace quarn
