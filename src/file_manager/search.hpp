#pragma once

#include "file_manager/panel_gate.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace fm {

// How many entries one walk looks at, whatever the size and depth of the tree.
struct WalkCaps {
    std::uint64_t search_entries = 300'000;
    std::uint64_t props_entries = 400'000;
};

inline constexpr std::uint64_t kDefaultSearchLimit = 500;

// {"complete", "entries"}: the entries below root whose lower-cased name holds the lower-cased
// query, in walk order. Links are matched but never entered.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_search(
    const std::string& root, const std::string& query, std::optional<std::uint64_t> limit, const WalkCaps& caps = {},
    std::string_view panel_start_url = context::panel_start_url());

// The record of the path; for a folder (links followed) also "contains" {"bytes", "dirs",
// "files"} counted below it. "not found" when its own metadata cannot be read.
[[nodiscard]] std::expected<nlohmann::json, std::string> fm_props(
    const std::string& path, const WalkCaps& caps = {}, std::string_view panel_start_url = context::panel_start_url());

}  // namespace fm
