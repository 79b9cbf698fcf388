#pragma once

#include "platform/spawn.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

struct PriorityRequest {
    std::uint32_t pid = 0;
    std::string priority_class;
};

// The process id and class of a priority script, when the text is one.
std::optional<PriorityRequest> parse_priority_script(std::string_view script);

// The nice value that stands for a Windows priority class; nothing for an unknown class.
std::optional<int> nice_for_class(std::string_view priority_class);

// Sets the nice value of every thread of the process under <root>/proc, since Linux keeps one
// per thread. Succeeds when the main thread's was set; threads that end meanwhile are skipped.
// Answers no error, or the system's for the main thread (generic category).
std::error_code set_process_nice(const std::string& root, std::uint32_t pid, int nice);

// What the priority script prints: "ok" when the class was set.
RunResult run_priority_script(const PriorityRequest& request);

}  // namespace platform
