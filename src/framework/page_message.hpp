#pragma once

#include "framework/command_call.hpp"
#include "framework/resolver.hpp"

#include <expected>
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

// Reads the posted text. A message that is not ours, or whose key is not this
// run's, answers the text the page's call is rejected with.
[[nodiscard]] std::expected<PageMessage, std::string> read_page_message(std::string_view text,
                                                                        std::string_view run_key);

// {"ok":true,"v":value} or {"ok":false,"e":"text"}, the envelope the page interface unwraps.
std::string answer_envelope(const Answer& answer);

}  // namespace framework
