#include "platform/linux/priority_stand_in.hpp"

#include "base/os_error.hpp"
#include "base/whole_number.hpp"
#include "platform/linux/text_file.hpp"
#include "platform/windows_scripts.hpp"

#include <sys/resource.h>
#include <cerrno>
#include <charconv>
#include <vector>

namespace platform {

std::optional<PriorityRequest> parse_priority_script(std::string_view script) {
    if (!script.starts_with(kPriorityScriptHead) || !script.ends_with(kPriorityScriptTail)) {
        return std::nullopt;
    }
    script.remove_prefix(kPriorityScriptHead.size());
    script.remove_suffix(kPriorityScriptTail.size());
    const auto middle = script.find(kPriorityScriptMiddle);
    if (middle == std::string_view::npos || middle == 0) {
        return std::nullopt;
    }
    PriorityRequest request;
    const auto pid = base::whole_number<decltype(request.pid)>(script.substr(0, middle));
    if (!pid) {
        return std::nullopt;
    }
    request.pid = *pid;
    request.priority_class = script.substr(middle + kPriorityScriptMiddle.size());
    if (!nice_for_class(request.priority_class)) {
        return std::nullopt;
    }
    return request;
}

std::optional<int> nice_for_class(std::string_view priority_class) {
    if (priority_class == "Idle") {
        return 19;
    }
    if (priority_class == "BelowNormal") {
        return 10;
    }
    if (priority_class == "Normal") {
        return 0;
    }
    if (priority_class == "AboveNormal") {
        return -5;
    }
    if (priority_class == "High") {
        return -10;
    }
    return std::nullopt;
}

std::error_code set_process_nice(const std::string& root, std::uint32_t pid, int nice) {
    // For setpriority an id of 0 means the calling process.
    if (pid == 0) {
        return std::make_error_code(std::errc::no_such_process);
    }
    std::vector<std::uint32_t> threads;
    for (const auto& name : linux_files::folder_entries(root + "/proc/" + std::to_string(pid) + "/task")) {
        const auto tid = base::whole_number<std::uint32_t>(name);
        if (tid && *tid != pid) {
            threads.push_back(*tid);
        }
    }
    if (::setpriority(PRIO_PROCESS, pid, nice) != 0) {
        return {errno, std::generic_category()};
    }
    for (const auto tid : threads) {
        ::setpriority(PRIO_PROCESS, tid, nice);
    }
    return {};
}

RunResult run_priority_script(const PriorityRequest& request) {
    const std::error_code error = set_process_nice("/", request.pid, *nice_for_class(request.priority_class));
    if (error) {
        return RunResult{1, "", base::os_error_text(error.value()) + "\n", false};
    }
    return RunResult{0, "ok\n", "", false};
}

}  // namespace platform
