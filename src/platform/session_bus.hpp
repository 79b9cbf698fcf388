#pragma once

#include <expected>
#include <string>

namespace platform {

// Gives the program a session bus: when DBUS_SESSION_BUS_ADDRESS is unset and the user has
// no bus at $XDG_RUNTIME_DIR/bus, or when the bus there does not answer a greeting within 3 s,
// a private dbus-daemon is started for the program's lifetime and its address put in the
// environment, so that no library falls back to starting one through X that outlives the
// program, nor waits for good on a bus that never answers. Call before any thread that reads
// the environment starts (it changes it; the bus library's own worker and the signal thread
// of framework::take_end_signals read none of it).
// Answers whether a private bus was started, or why one could not be.
[[nodiscard]] std::expected<bool, std::string> ensure_session_bus();

// Ends the private bus, if one was started, and reaps it.
void end_session_bus();

}  // namespace platform
