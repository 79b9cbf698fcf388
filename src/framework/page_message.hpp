#pragma once

#include "framework/command_call.hpp"
#include "framework/resolver.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace framework {

// The name under which pages post their calls.
inline constexpr std::string_view kMessageHandlerName = "tlipc";

// One call as the page interface posts it: {k: key, c: command, h: page
// address, a: JSON text of the arguments} or b: base64 bytes in place of a.
struct PageMessage {
    std::string command;
    std::string href;
    Payload payload;
};

// The longest message read, in characters: a download chunk of several MiB of
// base64 fits many times over.
inline constexpr std::size_t kMaxMessageLength = 64 * 1024 * 1024;

// How deep the message and its arguments may nest; no command's arguments come near.
inline constexpr int kMaxMessageDepth = 64;

// The page interface writes the key first, so every message of this run begins
// with this text: {"k":"<key>"
std::string message_head(std::string_view run_key);

// The refusal of a message by its length and its first characters alone, before
// any of it is copied or parsed, so that a caller without the key costs the
// window next to nothing; none when it may be read.
std::optional<std::string_view> early_refusal(std::size_t length, std::string_view start, std::string_view run_key);

// Reads the posted text. A message that is not ours, or whose key is not this
// run's, answers the text the page's call is rejected with.
std::expected<PageMessage, std::string> read_page_message(std::string_view text, std::string_view run_key);

// {"ok":true,"v":value} or {"ok":false,"e":"text"}, the envelope the page interface unwraps.
std::string answer_envelope(const Answer& answer);

}  // namespace framework
