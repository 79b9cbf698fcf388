/*
 * Turns text posted by the page's script world into a checked call, and an answer back into JSON
 * text. read_page_message goes from cheap tests to costly ones: length and opening characters,
 * then the first line, then the body. JSON passes through parse_bounded, which walks it once for
 * the bounds and only then builds the tree.
 */
#include "framework/page_message.hpp"

#include "base/expected.hpp"
#include "base/json_text.hpp"
#include "framework/call_router.hpp"

#include <glib.h>

namespace framework {

namespace {

// Walks the text without building anything and stops at the first value nested
// deeper than the bound or past the count of values, so a message that breaks a bound
// costs no more than the part of it read up to there.
class BoundsCheck final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return count(); }
    bool boolean(bool) override { return count(); }
    bool number_integer(number_integer_t) override { return count(); }
    bool number_unsigned(number_unsigned_t) override { return count(); }
    bool number_float(number_float_t, const string_t&) override { return count(); }
    bool string(string_t&) override { return count(); }
    bool binary(binary_t&) override { return count(); }
    bool start_object(std::size_t) override { return enter(); }
    // A key is not counted, only the value after it: {"a":[1,2]} makes four values, the object,
    // the list and two numbers.
    bool key(string_t&) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // Tells an overrun of the count from too deep nesting or bad syntax, which make sax_parse fail
    // as well. count adds before it compares, so the total ends one past the bound.
    bool too_many() const { return values_ > kMaxMessageValues; }

private:
    bool count() { return ++values_ <= kMaxMessageValues; }
    // A container counts as a value before it deepens the nesting. With the bound at 64, the 64th
    // open level passes and the 65th stops the walk.
    bool enter() { return count() && ++depth_ <= kMaxMessageDepth; }
    bool leave() {
        --depth_;
        return true;
    }

    int depth_ = 0;
    std::size_t values_ = 0;
};

// Parses JSON text that keeps within the bounds, or answers the refusal.
[[nodiscard]] std::expected<nlohmann::json, std::string_view> parse_bounded(std::string_view text) {
    BoundsCheck check;
    if (!nlohmann::json::sax_parse(text, &check)) {
        return std::unexpected(check.too_many() ? kTooManyValuesText : kUnreadableMessageText);
    }
    return nlohmann::json::parse(text, nullptr, false);
}

// The pointer reaches into the given object and is good only as long as that lives. A missing
// member and one of another type both give null.
const std::string* string_member(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return nullptr;
    }
    return found->get_ptr<const std::string*>();
}

[[nodiscard]] std::expected<Payload, std::string> read_payload(bool bytes, std::string_view body) {
    if (bytes) {
        // Room for what GLib asks of a decode step: 8 characters give 8 / 4 * 3 + 3 = 9 bytes, of
        // which at most 6 are filled, and resize cuts the rest.
        std::vector<std::uint8_t> decoded(body.size() / 4 * 3 + 3);
        gint state = 0;
        guint save = 0;
        decoded.resize(g_base64_decode_step(body.data(), body.size(), decoded.data(), &state, &save));
        return decoded;
    }
    // A lone surrogate that the page's JSON writer let through makes this fail.
    auto value = parse_bounded(body);
    if (!value) {
        return std::unexpected(std::string(value.error()));
    }
    return std::move(*value);
}

}  // namespace

std::string message_head(std::string_view run_key) {
    // The key goes in as it is, with no JSON escaping. For the key abc the head is {"k":"abc" and
    // 10 characters long.
    std::string head = R"({"k":")";
    head.append(run_key).push_back('"');
    return head;
}

std::optional<std::string_view> early_refusal(std::size_t length, std::string_view start, std::string_view run_key) {
    if (length > kMaxMessageLength) {
        return kMessageTooLargeText;
    }
    // The whole of start is compared, so the caller must cut it to the head's length; a longer
    // piece never matches.
    if (start != message_head(run_key)) {
        return kWrongInvokeKeyText;
    }
    return std::nullopt;
}

std::expected<PageMessage, std::string> read_page_message(std::string_view text, std::string_view run_key) {
    if (const auto refusal = early_refusal(text.size(), text.substr(0, message_head(run_key).size()), run_key)) {
        return std::unexpected(std::string(*refusal));
    }
    // A JSON string cannot hold a raw line feed, so neither the command nor the address can move
    // this split.
    const std::size_t line_end = text.find('\n');
    if (line_end == std::string_view::npos) {
        return std::unexpected(std::string(kUnreadableMessageText));
    }
    if (line_end > kMaxMessageHeadLength) {
        return std::unexpected(std::string(kMessageTooLargeText));
    }
    const auto head = parse_bounded(text.substr(0, line_end));
    if (!head || !head->is_object()) {
        return std::unexpected(std::string(kUnreadableMessageText));
    }
    const std::string* key = string_member(*head, "k");
    // A second "k" later in the line replaces the first when parsed, so the opening matched above
    // does not settle the key alone.
    if (key == nullptr || *key != run_key) {
        return std::unexpected(std::string(kWrongInvokeKeyText));
    }
    const std::string* command = string_member(*head, "c");
    const std::string* href = string_member(*head, "h");
    const auto bytes = head->find("b");
    // No "b" means JSON arguments and true means bytes; false or another value is refused below.
    const bool is_bytes = bytes != head->end() && *bytes == true;
    if (command == nullptr || href == nullptr || (bytes != head->end() && !is_bytes)) {
        return std::unexpected(std::string(kUnreadableMessageText));
    }
    auto payload = read_payload(is_bytes, text.substr(line_end + 1));
    if (!payload) {
        return base::error_of(std::move(payload));
    }
    return PageMessage{*command, *href, std::move(*payload)};
}

std::string answer_envelope(const Answer& answer) {
    // Tests that the answer is a value, not what it holds: a JSON false still goes out as
    // {"ok":true,"v":false}.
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
