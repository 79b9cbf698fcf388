#include "base/json_text.hpp"

namespace base {
namespace {

template <class Json>
std::string dump_compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string to_json_text(const nlohmann::json& value) {
    return dump_compact(value);
}

std::string to_json_text(const nlohmann::ordered_json& value) {
    return dump_compact(value);
}

}  // namespace base
