#pragma once

namespace platform {

// Registers the Linux stand-ins for the Windows programs that the shell runs: taskkill.exe,
// cmd, msiexec and the PowerShell scripts. Called once at start.
void register_windows_stand_ins();

}  // namespace platform
