#pragma once

#include "framework/app.hpp"
#include "platform/pty.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace terminal {

inline constexpr std::size_t kReadSize = 16384;
// What one "pty-data" event carries at most: output read while the pages were busy goes
// out in few events of this size, not in one per read.
inline constexpr std::size_t kEventBytes = 65536;
// Events sent that the pages have not yet taken, at most 1 MiB of output. With this many out
// the terminal is not read, so a program that prints without end waits, as on a terminal that
// is still drawing. Fewer held long writes back in bench/shell/terminal_bench.py; the echo
// beside a flood stayed the same.
inline constexpr std::size_t kEventsOut = 16;

// Takes the front of the pending bytes that goes out in the next event, at most
// kEventBytes, and answers it decoded: never a character cut by the end of the bytes
// (it stays pending for the next read) nor one cut by the size limit.
std::string take_event_text(std::string& pending);

// The body of a session's output thread: "pty-data" {"data", "id"} events of the output
// as it comes, then one "pty-exit" {"id"} when the output ends. It never touches the
// session table.
void pty_reader(framework::App& app, std::uint32_t id, platform::PtyReader reader);

}  // namespace terminal
