#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct RunResult {
    // The program's exit code; 128 + the signal number when a signal ended it.
    int exit_code;
    std::string out;  // raw bytes; decode with base::lossy_utf8
    std::string err;
    // The time limit passed and the program's process group was killed.
    bool timed_out;
};

// A time limit that never passes: the run waits as long as the program runs.
inline constexpr std::chrono::milliseconds kNoTimeLimit = std::chrono::milliseconds::max();

struct RunOptions {
    std::chrono::milliseconds time_limit{30000};
    // Standard input; /dev/null when absent.
    std::optional<std::string> stdin_text;
    // Variables set (or replaced) in the child's copy of the environment.
    std::vector<std::pair<std::string, std::string>> env_overrides;
    // Standard output and standard error together may hold this much; a program that prints
    // more is killed and the run fails with kOutputTooLargeText.
    std::size_t output_limit = 16 * 1024 * 1024;
    // Standard output and standard error are this process's own, neither captured nor limited:
    // for a program whose output is not ours to keep, such as an installer.
    bool inherit_output = false;
};

inline constexpr std::string_view kOutputTooLargeText = "the program printed more than the output limit";

// Runs a program to its end and captures its output. A bare name is looked
// up on PATH first, then among the built-in stand-ins; a name found nowhere
// answers "program not found", and a failure to start answers the system's
// error text.
std::expected<RunResult, std::string> run_and_wait(std::string_view program, const std::vector<std::string>& args,
                                                   const RunOptions& options = {});

// Ends the programs that run_and_wait is still waiting for (their whole process groups) and
// waits, up to the grace time, until their waiting threads have reaped them. For an orderly
// shutdown; runs started afterwards are killed at once.
void end_waited_programs(std::chrono::milliseconds grace);

// Starts a program in a session of its own with its standard streams on
// /dev/null and does not wait for it; a helper thread reaps it when it ends.
// Only real programs are started this way: stand-ins are not consulted.
std::expected<int, std::string> spawn_detached(std::string_view program, const std::vector<std::string>& args);

// Starts a program without waiting for it, looked up like run_and_wait: a program found on
// PATH (or given by path) runs as spawn_detached starts it; a stand-in runs at once, and when
// it exits with a code other than 0 its error output is the answer's failure text. A failure
// to start answers the system's error text.
std::expected<void, std::string> start_without_waiting(std::string_view program, const std::vector<std::string>& args);

// Answers for a program that Linux lacks (keyed by its Windows name such as
// "taskkill.exe"), taking the same arguments and printing what it prints.
using StandIn = std::function<RunResult(const std::vector<std::string>& args)>;

// Registers or replaces the stand-in for `name`.
void register_stand_in(std::string name, StandIn stand_in);

}  // namespace platform
