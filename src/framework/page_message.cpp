#include "framework/page_message.hpp"

#include "base/expected.hpp"
#include "base/json_text.hpp"
#include "framework/call_router.hpp"

#include <glib.h>

namespace framework {

namespace {

// Walks the text without building anything and stops at the first value nested
// deeper than the bound, so a deep message costs no more than its own length.
class DepthCheck final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool enter() { return ++depth_ <= kMaxMessageDepth; }
    bool leave() {
        --depth_;
        return true;
    }

    int depth_ = 0;
};

// Parses JSON text that nests no deeper than the bound; anything else reads as discarded.
nlohmann::json parse_bounded(std::string_view text) {
    DepthCheck check;
    if (!nlohmann::json::sax_parse(text, &check)) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return nlohmann::json::parse(text, nullptr, false);
}

const std::string* string_member(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return nullptr;
    }
    return found->get_ptr<const std::string*>();
}

std::expected<Payload, std::string> read_payload(const nlohmann::json& message) {
    if (const std::string* bytes = string_member(message, "b")) {
        gsize length = 0;
        guchar* decoded = g_base64_decode(bytes->c_str(), &length);
        std::vector<std::uint8_t> payload(decoded, decoded + length);
        g_free(decoded);
        return payload;
    }
    const std::string* args = string_member(message, "a");
    if (args == nullptr) {
        return nlohmann::json::object();
    }
    // A lone surrogate that the page's JSON writer let through makes this fail.
    nlohmann::json value = parse_bounded(*args);
    if (value.is_discarded()) {
        return std::unexpected(std::string(kUnreadableMessageText));
    }
    return value;
}

}  // namespace

std::string message_head(std::string_view run_key) {
    std::string head = R"({"k":")";
    head.append(run_key).push_back('"');
    return head;
}

std::optional<std::string_view> early_refusal(std::size_t length, std::string_view start, std::string_view run_key) {
    if (length > kMaxMessageLength) {
        return kMessageTooLargeText;
    }
    if (start != message_head(run_key)) {
        return kWrongInvokeKeyText;
    }
    return std::nullopt;
}

std::expected<PageMessage, std::string> read_page_message(std::string_view text, std::string_view run_key) {
    if (const auto refusal = early_refusal(text.size(), text.substr(0, message_head(run_key).size()), run_key)) {
        return std::unexpected(std::string(*refusal));
    }
    const nlohmann::json message = parse_bounded(text);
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
