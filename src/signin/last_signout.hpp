#pragma once

#include <atomic>
#include <cstdint>

namespace signin {

// The newest sign-out marker this process has seen or acted on; 0 at start.
extern std::atomic<std::int64_t> last_signout_seen;

// Takes the marker value in when it is newer than the last one seen. Only the one
// caller that moves the value forward answers true, so a sign-out noticed by the
// watcher and the focus hook at once is acted on once.
bool claim_signout(std::int64_t marker);

}  // namespace signin
