#pragma once

#include "platform/spawn.hpp"

#include <string_view>
#include <vector>

namespace platform {

// Answers for a program that Linux lacks, taking the same arguments and printing what it prints.
// The run's options reach a stand-in that starts a program in its turn (cmd's start).
using StandIn = RunResult (*)(const std::vector<std::string>& args, const RunOptions& options);

// The built-in stand-in for the Windows program `name` (cmd, powershell, msiexec, reg), or none.
// The set is fixed: a Windows name always runs its stand-in, never a program of that name.
StandIn windows_stand_in(std::string_view name);

// Whether a Windows name is looked up on PATH before its stand-in. The shipped program never
// does (a real program of that name on a user's PATH must not get our Windows arguments);
// the unit tests link tests/support/spawn_seam.cpp, which answers true, so that they reach the
// recorded scripts they put on PATH.
bool path_before_stand_ins();

}  // namespace platform
