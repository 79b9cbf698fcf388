#include "base/json_text.hpp"

#include <cstdint>

namespace base {
namespace {

template <class Json>
std::string dump_compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A subtype no binary format gives a meaning to, so the mark is ours alone.
constexpr std::uint64_t kDumpedSubtype = 0x746c;

}  // namespace

std::string to_json_text(const nlohmann::json& value) {
    if (value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kDumpedSubtype) {
        const auto& bytes = value.get_binary();
        return std::string(bytes.begin(), bytes.end());
    }
    return dump_compact(value);
}

nlohmann::json dumped_json(const std::string& text) {
    return nlohmann::json::binary(nlohmann::json::binary_t::container_type(text.begin(), text.end()), kDumpedSubtype);
}

std::string to_json_text(const nlohmann::ordered_json& value) {
    return dump_compact(value);
}

}  // namespace base
