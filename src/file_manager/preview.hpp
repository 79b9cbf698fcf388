#pragma once

#include "file_manager/panel_gate.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace fm {

struct PreviewLimits {
    // Media up to this size travel whole; larger ones are only named "big".
    std::uint64_t media_bytes = 12'582'912;
    std::uint64_t text_bytes = 262'144;
    // A zero byte among these first bytes of the sample makes it binary.
    std::uint64_t binary_probe = 8'000;
};

// {"kind": "media", "mime", "data"} | {"kind": "big"} | {"kind": "binary"} |
// {"kind": "text", "text", "truncated"}, decided by the extension and the first bytes. Nothing
// is read beyond the limits, and a pipe or device is answered "binary" without being opened.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_preview(
    const std::string& path, const PreviewLimits& limits = {},
    std::string_view panel_start_url = context::panel_start_url());

}  // namespace fm
