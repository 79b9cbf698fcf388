#pragma once

#include "framework/app.hpp"
#include "platform/pty.hpp"

#include <cstddef>
#include <cstdint>

namespace terminal {

inline constexpr std::size_t kReadSize = 16384;

// The body of a session's output thread: one "pty-data" {"data", "id"} per read, the text
// decoded up to a character cut off at the end of the read, which leads the next one; then
// one "pty-exit" {"id"} when the output ends. It never touches the session table.
void pty_reader(framework::App& app, std::uint32_t id, platform::PtyReader reader);

}  // namespace terminal
