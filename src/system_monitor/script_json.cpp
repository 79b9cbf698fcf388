#include "system_monitor/script_json.hpp"

#include "system_monitor/white_space.hpp"

#include <cstddef>

namespace sysmon {
namespace {

constexpr std::size_t kMaxDepth = 128;

// The parser has no depth limit of its own, so the nesting is measured before parsing.
bool nesting_within_limit(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

nlohmann::json parse_script_json(std::string_view output) {
    const std::string_view text = trim_white_space(output);
    if (text.empty() || !nesting_within_limit(text)) {
        return nlohmann::json::array();
    }
    auto value = nlohmann::json::parse(text, nullptr, false);
    return value.is_discarded() ? nlohmann::json::array() : value;
}

std::vector<nlohmann::json> json_as_array(const nlohmann::json& document, std::string_view key) {
    if (!document.is_object()) {
        return {};
    }
    const auto found = document.find(key);
    if (found == document.end() || found->is_null()) {
        return {};
    }
    if (found->is_array()) {
        return {found->begin(), found->end()};
    }
    return {*found};
}

}  // namespace sysmon
