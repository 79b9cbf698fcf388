#include "framework/page_message.hpp"

#include "base/expected.hpp"
#include "base/json_text.hpp"
#include "framework/call_router.hpp"

#include <glib.h>

namespace framework {

namespace {

const std::string* string_member(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return nullptr;
    }
    return found->get_ptr<const std::string*>();
}

[[nodiscard]] std::expected<Payload, std::string> read_payload(const nlohmann::json& message) {
    if (const std::string* bytes = string_member(message, "b")) {
        gsize length = 0;
        g_autofree guchar* decoded = g_base64_decode(bytes->c_str(), &length);
        return std::vector<std::uint8_t>(decoded, decoded + length);
    }
    const std::string* args = string_member(message, "a");
    if (args == nullptr) {
        return nlohmann::json::object();
    }
    // A lone surrogate that the page's JSON writer let through makes this fail.
    nlohmann::json value = nlohmann::json::parse(*args, nullptr, false);
    if (value.is_discarded()) {
        return std::unexpected(std::string(kUnreadableMessageText));
    }
    return value;
}

}  // namespace

std::expected<PageMessage, std::string> read_page_message(std::string_view text, std::string_view run_key) {
    const nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        return std::unexpected(std::string(kUnreadableMessageText));
    }
    const std::string* key = string_member(message, "k");
    if (key == nullptr || *key != run_key) {
        return std::unexpected(std::string(kWrongInvokeKeyText));
    }
    const std::string* command = string_member(message, "c");
    const std::string* href = string_member(message, "h");
    if (command == nullptr || href == nullptr) {
        return std::unexpected(std::string(kUnreadableMessageText));
    }
    auto payload = read_payload(message);
    if (!payload) {
        return base::error_of(std::move(payload));
    }
    return PageMessage{*command, *href, std::move(*payload)};
}

std::string answer_envelope(const Answer& answer) {
    if (answer) {
        // Written around the value's own text: a copy of a large answer into an envelope
        // tree would cost as much as dumping it.
        constexpr std::string_view head = R"({"ok":true,"v":)";
        const std::string value = base::to_json_text(*answer);
        std::string text;
        text.reserve(head.size() + value.size() + 1);
        text.append(head).append(value).push_back('}');
        return text;
    }
    return base::to_json_text(nlohmann::json{{"ok", false}, {"e", answer.error()}});
}

}  // namespace framework
