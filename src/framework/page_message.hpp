#pragma once

#include "framework/command_call.hpp"
#include "framework/resolver.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace framework {

// The name under which the page interface posts its calls, and the script world of the
// program's own where alone it exists: no frame and no page script can post to it.
inline constexpr std::string_view kMessageHandlerName = "tlipc";
inline constexpr std::string_view kCallWorldName = "tlipc-world";

// One call as the program's world posts it: a first line {"k":key,"c":command,"h":page
// address}, with "b":true when the body is base64 bytes, then a line feed and the body,
// the JSON text of the arguments or the bytes. The body is never part of a JSON text of
// its own, so a long argument is read once.
struct PageMessage {
    std::string command;
    std::string href;
    Payload payload;
};

// The longest message read, in characters: a download chunk of several MiB of
// base64 fits many times over.
inline constexpr std::size_t kMaxMessageLength = 64 * 1024 * 1024;

// The longest first line: room for a long page address.
inline constexpr std::size_t kMaxMessageHeadLength = 1024 * 1024;

// How deep the message and its arguments may nest; no command's arguments come near.
inline constexpr int kMaxMessageDepth = 64;

// How many values (each number, text, list and object) the arguments may hold: a list of
// paths as long as any folder's fits, and the window reads no more than this for one call.
inline constexpr std::size_t kMaxMessageValues = std::size_t{1} << 20;

// The program's own script world writes the key first, so every message of this run begins
// with this text: {"k":"<key>"
std::string message_head(std::string_view run_key);

// The refusal of a message by its length and its first characters alone, before
// any of it is copied or parsed, so that a caller without the key costs the
// window next to nothing; none when it may be read.
std::optional<std::string_view> early_refusal(std::size_t length, std::string_view start, std::string_view run_key);

// Reads the posted text. A message that is not ours, whose key is not this run's, or
// whose arguments break a bound answers the text the page's call is rejected with; a
// bound is found before anything is built.
[[nodiscard]] std::expected<PageMessage, std::string> read_page_message(std::string_view text,
                                                                        std::string_view run_key);

// {"ok":true,"v":value} or {"ok":false,"e":"text"}, the envelope the page interface unwraps.
std::string answer_envelope(const Answer& answer);

}  // namespace framework
