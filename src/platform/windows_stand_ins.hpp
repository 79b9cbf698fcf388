#pragma once

namespace platform {

// Registers the Linux stand-ins for the Windows programs that the shell starts: taskkill.exe,
// cmd, explorer.exe and the PowerShell scripts of windows_scripts.hpp. Called once at start.
void register_windows_stand_ins();

}  // namespace platform
