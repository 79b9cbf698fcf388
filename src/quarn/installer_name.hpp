#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

namespace quarn {

// The installer endings that a download may have, in the order they are tested.
inline constexpr std::array<std::string_view, 4> kInstallerSuffixes{".exe", ".msi", ".appimage", ".deb"};

// The page's file name cleaned to a safe name in the download folder: its last path
// part with only ASCII letters, digits, "-", "." and "_", without dots at either end.
// Fails with "bad installer name" or "unsupported installer kind".
[[nodiscard]] std::expected<std::string, std::string> check_installer_name(std::string_view name);

}  // namespace quarn
