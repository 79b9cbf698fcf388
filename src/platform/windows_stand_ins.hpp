#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// Registers the Linux stand-ins for the Windows programs that the shell runs: taskkill.exe,
// cmd, explorer.exe, msiexec and the PowerShell scripts of windows_scripts.hpp. Called once at start.
void register_windows_stand_ins();

// While it lives, the taskkill.exe stand-in run from this thread ends `pid` only when the
// process that its pidfd reaches started at `start_ticks` (clock ticks since boot): an id that
// was handed out again since the caller looked is spared.
class ExpectedStart {
public:
    ExpectedStart(std::uint32_t pid, std::uint64_t start_ticks);
    ExpectedStart(const ExpectedStart&) = delete;
    ExpectedStart& operator=(const ExpectedStart&) = delete;
    ~ExpectedStart();
};

// The start time expected for `pid` on this thread, if any.
std::optional<std::uint64_t> expected_start(std::uint32_t pid);

}  // namespace platform
