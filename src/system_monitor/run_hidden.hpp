#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sysmon {

// Runs a program found by bare name with empty input and answers its output decoded as lossy
// UTF-8; "" when it cannot start. Error output and exit status are dropped. A program that
// hangs is stopped after a time limit and answers what it printed until then, so one stuck
// program cannot freeze every window for good.
std::string run_hidden(std::string_view program, const std::vector<std::string>& args);

}  // namespace sysmon
