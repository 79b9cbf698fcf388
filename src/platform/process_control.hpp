#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Ends a process with SIGKILL through a pidfd, so the signal reaches the process that was
// looked up even when its id is handed out again meanwhile. The pidfd is opened first, then
// the start time (clock ticks since boot) is confirmed when one is expected, then the signal
// goes through it: a process other than the expected one answers "no such process". Kernel
// threads would take the signal without ending, so they are refused. Answers no error, or the
// system's (generic category). `root` is where /proc is read ("/" but in tests).
[[nodiscard]] std::error_code end_process(std::uint32_t pid, std::optional<std::uint64_t> start_ticks = {},
                                          const std::string& root = "/");

// The start time (clock ticks since boot) of a process that runs now, so that a process id
// noted earlier can be told from another that got the id since; nothing for an id that no
// running process has (an ended process that is not yet reaped included).
std::optional<std::uint64_t> running_start_ticks(std::uint32_t pid, const std::string& root = "/");

enum class PriorityClass { idle, below_normal, normal, above_normal, high };

// Sets the nice value that stands for the class on every thread of the process, since Linux
// keeps one per thread. Succeeds when the main thread's was set; threads that end meanwhile
// are skipped. Answers no error, or the system's for the main thread (generic category).
[[nodiscard]] std::error_code set_priority(std::uint32_t pid, PriorityClass priority_class,
                                           const std::string& root = "/");

// The nice value that stands for a priority class.
int nice_for_class(PriorityClass priority_class);

// Opens a file or folder with the desktop's program for it, without waiting; a relative path
// is taken from the current folder. A failure to start answers the system's error text.
[[nodiscard]] std::expected<void, std::string> open_file(std::string_view path);

// Whether a started program is the desktop's opener, which ends once it has handed the file to
// the program for it; that program may read the file only later.
bool is_desktop_opener(std::string_view program);

}  // namespace platform
