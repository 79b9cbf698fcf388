#include "framework/command_args.hpp"

#include "base/expected.hpp"
#include "base/json_text.hpp"

#include <charconv>
#include <limits>
#include <variant>

namespace framework {
namespace {

constexpr std::string_view kNotAWindowText = "current web view is not a shell window";

// How a JSON value is named when it is not what an argument wants.
std::string found_text(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case nlohmann::json::value_t::number_unsigned:
        return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case nlohmann::json::value_t::number_integer:
        return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case nlohmann::json::value_t::number_float: {
        char digits[32];
        const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), value.get<double>());
        std::string text(digits, ec == std::errc{} ? end : digits);
        // A whole number still shows that it was written as a float.
        if (text.find_first_not_of("-0123456789") == std::string::npos) {
            text += ".0";
        }
        return "floating point `" + text + "`";
    }
    case nlohmann::json::value_t::string:
        return "string " + base::to_json_text(value);
    case nlohmann::json::value_t::array:
        return "sequence";
    case nlohmann::json::value_t::object:
        return "map";
    default:
        return "bytes";
    }
}

std::string invalid_type(const nlohmann::json& value, std::string_view wanted) {
    return "invalid type: " + found_text(value) + ", expected " + std::string(wanted);
}

[[nodiscard]] std::expected<std::string, std::string> read_string(const nlohmann::json& value) {
    if (!value.is_string()) {
        return std::unexpected(invalid_type(value, "a string"));
    }
    return value.get<std::string>();
}

[[nodiscard]] std::expected<double, std::string> read_f64(const nlohmann::json& value) {
    if (!value.is_number()) {
        return std::unexpected(invalid_type(value, "f64"));
    }
    return value.get<double>();
}

[[nodiscard]] std::expected<float, std::string> read_f32(const nlohmann::json& value) {
    if (!value.is_number()) {
        return std::unexpected(invalid_type(value, "f32"));
    }
    return static_cast<float>(value.get<double>());
}

template <class U>
constexpr std::string_view unsigned_name() {
    if constexpr (std::is_same_v<U, std::uint16_t>) {
        return "u16";
    } else if constexpr (std::is_same_v<U, std::uint32_t>) {
        return "u32";
    } else {
        return "u64";
    }
}

template <class U>
[[nodiscard]] std::expected<U, std::string> read_unsigned(const nlohmann::json& value) {
    if (!value.is_number_integer()) {
        return std::unexpected(invalid_type(value, unsigned_name<U>()));
    }
    const bool negative = !value.is_number_unsigned() && value.get<std::int64_t>() < 0;
    if (negative || value.get<std::uint64_t>() > std::numeric_limits<U>::max()) {
        return std::unexpected("invalid value: " + found_text(value) + ", expected " + std::string(unsigned_name<U>()));
    }
    return static_cast<U>(value.get<std::uint64_t>());
}

[[nodiscard]] std::expected<bool, std::string> read_bool(const nlohmann::json& value) {
    if (!value.is_boolean()) {
        return std::unexpected(invalid_type(value, "a boolean"));
    }
    return value.get<bool>();
}

[[nodiscard]] std::expected<std::vector<std::string>, std::string> read_text_list(const nlohmann::json& value) {
    if (!value.is_array()) {
        return std::unexpected(invalid_type(value, "a sequence"));
    }
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const auto& element : value) {
        auto text = read_string(element);
        if (!text) {
            return base::error_of(std::move(text));
        }
        texts.push_back(std::move(*text));
    }
    return texts;
}

}  // namespace

template <class T>
std::optional<T> CommandArgs::read(std::string_view key, Presence presence, ValueReader<T> reader) {
    if (failed_) {
        return std::nullopt;
    }
    const auto* payload = std::get_if<nlohmann::json>(&call_.payload);
    if (payload == nullptr) {
        fail(invalid_args_text(key, "command " + call_.name + " expected a value for key " + std::string(key) +
                                        " but the IPC call used a bytes payload"));
        return std::nullopt;
    }
    // A payload that is not an object has none of the keys.
    const nlohmann::json* value = nullptr;
    if (payload->is_object()) {
        if (const auto it = payload->find(key); it != payload->end()) {
            value = &*it;
        }
    }
    if (value == nullptr) {
        if (presence == Presence::required) {
            fail(invalid_args_text(key, "command " + call_.name + " missing required key " + std::string(key)));
        }
        return std::nullopt;
    }
    if (presence == Presence::optional && value->is_null()) {
        return std::nullopt;
    }
    auto read_value = reader(*value);
    if (!read_value) {
        fail(invalid_args_text(key, read_value.error()));
        return std::nullopt;
    }
    return std::move(*read_value);
}

std::string CommandArgs::text(std::string_view key) {
    return read<std::string>(key, Presence::required, read_string).value_or(std::string());
}

std::optional<std::string> CommandArgs::opt_text(std::string_view key) {
    return read<std::string>(key, Presence::optional, read_string);
}

std::optional<double> CommandArgs::opt_f64(std::string_view key) {
    return read<double>(key, Presence::optional, read_f64);
}

std::optional<float> CommandArgs::opt_f32(std::string_view key) {
    return read<float>(key, Presence::optional, read_f32);
}

std::uint16_t CommandArgs::u16(std::string_view key) {
    return read<std::uint16_t>(key, Presence::required, read_unsigned<std::uint16_t>).value_or(0);
}

std::optional<std::uint16_t> CommandArgs::opt_u16(std::string_view key) {
    return read<std::uint16_t>(key, Presence::optional, read_unsigned<std::uint16_t>);
}

std::uint32_t CommandArgs::u32(std::string_view key) {
    return read<std::uint32_t>(key, Presence::required, read_unsigned<std::uint32_t>).value_or(0);
}

std::uint64_t CommandArgs::u64(std::string_view key) {
    return read<std::uint64_t>(key, Presence::required, read_unsigned<std::uint64_t>).value_or(0);
}

std::optional<std::uint64_t> CommandArgs::opt_u64(std::string_view key) {
    return read<std::uint64_t>(key, Presence::optional, read_unsigned<std::uint64_t>);
}

std::optional<bool> CommandArgs::opt_bool(std::string_view key) {
    return read<bool>(key, Presence::optional, read_bool);
}

std::vector<std::string> CommandArgs::text_list(std::string_view key) {
    return read<std::vector<std::string>>(key, Presence::required, read_text_list).value_or(std::vector<std::string>());
}

const Caller& CommandArgs::window() {
    if (!failed_ && call_.caller.window_label.empty()) {
        fail(std::string(kNotAWindowText));
    }
    return call_.caller;
}

std::string CommandArgs::state_not_managed_text(std::string_view key) const {
    return "state not managed for field `" + std::string(key) + "` on command `" + call_.name +
           "`; register the state object at setup before this command is called";
}

std::string CommandArgs::invalid_args_text(std::string_view key, std::string_view reason) const {
    return "invalid args `" + std::string(key) + "` for command `" + call_.name + "`: " + std::string(reason);
}

void CommandArgs::fail(std::string text) {
    failed_ = true;
    call_.resolver.reject(refusal_ ? *refusal_ : std::move(text));
}

}  // namespace framework
