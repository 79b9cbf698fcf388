#pragma once

#include "platform/files.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fm {

// Whole seconds since 1970 for a page; a time before 1970, or none, is 0.
std::uint64_t file_time_secs(std::optional<std::int64_t> seconds);

// The lower-cased text after the last dot of the last component, or "".
std::string extension_of(std::string_view path);

// The record of one file or folder ("created", "dir", "ext", "hidden", "link", "modified", "name",
// "path", "readonly", "size"), or nothing when the path's own metadata cannot be read. A link
// shows what it leads to, when that can be read.
std::optional<nlohmann::json> file_entry(const std::string& path);

}  // namespace fm
