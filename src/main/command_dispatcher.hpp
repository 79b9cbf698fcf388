#pragma once

#include "framework/command_call.hpp"

namespace shell {

// Reads a served command's arguments from the call, runs its body and answers.
using CommandEntry = void (*)(framework::CommandCall& call);

// Serves the program's own commands by exact name. On a match it takes the call
// over and answers it: at once for a command that runs at once, from a task for
// one that runs as a task. False when it serves no command of that name; the
// call is then left as it was.
bool command_dispatcher(framework::CommandCall& call);

// Runs the entry on the call: at once, answering before it returns, or as a task
// of the call's application, which then reads the arguments and answers. A body
// that throws answers the fixed failure text.
void run_command(CommandEntry entry, bool async, framework::CommandCall call);

}  // namespace shell
