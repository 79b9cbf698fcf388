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
    // The program is the user's, not a helper of ours (an installer, say): it gets the
    // environment this program was started with, runs in a session of its own, and this
    // program's exit leaves it running (end_waited_programs passes it by).
    bool users_program = false;
    // Told the id and path of each program that the run starts, once it runs: the program
    // itself, or what a stand-in starts in its place (nothing where the stand-in starts none).
    std::function<void(int pid, const std::string& path)> on_start = nullptr;
};

inline constexpr std::string_view kOutputTooLargeText = "the program printed more than the output limit";

// Runs a program to its end and captures its output. A Windows program's name runs its built-in
// stand-in (platform/linux/windows_stand_ins.hpp); any other bare name is looked up on PATH; a
// name found nowhere answers "program not found", and a failure to start answers the system's
// error text.
[[nodiscard]] std::expected<RunResult, std::string> run_and_wait(std::string_view program,
                                                                 const std::vector<std::string>& args,
                                                                 const RunOptions& options = {});

// The path of a program found on PATH, as a shell would find it; nothing when there is none.
std::optional<std::string> find_program(std::string_view name);

// Keeps a copy of this process's environment as it is now, for the programs started for the
// user (shells, "Run new task", installers, the desktop's opener): the program's own settings
// (the web view's, a private session bus) are its own and must not reach them. Call first in
// main, before anything changes the environment; until then they get the environment of the moment.
void keep_start_environment();

// Ends the helpers that run_and_wait is still waiting for (their whole process groups) and
// waits, up to the grace time, until their waiting threads have reaped them; the user's
// programs run on. For an orderly shutdown; helpers started afterwards are killed at once.
void end_waited_programs(std::chrono::milliseconds grace);

// Starts a program in a session of its own with its standard streams on
// /dev/null and does not wait for it; a helper thread reaps it when it ends.
// It may outlive this program, so it gets the environment this program was started with.
// Only real programs are started this way: stand-ins are not consulted.
[[nodiscard]] std::expected<int, std::string> spawn_detached(std::string_view program,
                                                             const std::vector<std::string>& args);

// Starts a program without waiting for it, looked up like run_and_wait: a program found on
// PATH (or given by path) runs as spawn_detached starts it; a stand-in runs at once, and when
// it exits with a code other than 0 its error output is the answer's failure text. A failure
// to start answers the system's error text. Of the options only on_start counts.
[[nodiscard]] std::expected<void, std::string> start_without_waiting(std::string_view program,
                                                                     const std::vector<std::string>& args,
                                                                     const RunOptions& options = {});

}  // namespace platform
