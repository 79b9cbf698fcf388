#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Runs a program with administrator rights after the system has asked the user (pkexec on
// Linux). The arguments travel as an argument list, never through a script that could
// re-read them. With `wait` it returns once the elevated program has ended, otherwise once
// it is started; its exit status is not looked at. One prompt is open at a time: a later run
// waits until the one before it has ended, also one that was not waited for.
[[nodiscard]] std::expected<void, std::string> run_elevated(const std::string& program,
                                                            const std::vector<std::string>& args, bool wait);

}  // namespace platform
