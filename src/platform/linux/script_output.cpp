#include "platform/linux/script_output.hpp"

#include "base/json_text.hpp"

namespace platform {

std::string convert_to_json(const nlohmann::ordered_json& items) {
    if (!items.is_array()) {
        return base::to_json_text(items);
    }
    if (items.empty()) {
        return {};
    }
    return base::to_json_text(items.size() == 1 ? items.front() : items);
}

}  // namespace platform
