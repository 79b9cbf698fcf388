#pragma once

namespace platform {

// Registers the Linux stand-ins for the Windows programs of the system monitor: taskkill.exe,
// cmd and the PowerShell scripts of windows_scripts.hpp. Called once at start.
void register_windows_stand_ins();

}  // namespace platform
