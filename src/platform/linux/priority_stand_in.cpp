#include "platform/linux/priority_stand_in.hpp"

#include "base/os_error.hpp"
#include "platform/linux/text_file.hpp"
#include "platform/windows_scripts.hpp"

#include <cerrno>
#include <charconv>
#include <sys/resource.h>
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
    const auto digits = script.substr(0, middle);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), request.pid);
    if (ec != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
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

int set_process_nice(const std::string& root, std::uint32_t pid, int nice) {
    // For setpriority an id of 0 means the calling process.
    if (pid == 0) {
        return ESRCH;
    }
    std::vector<std::uint32_t> threads;
    for (const auto& name : linux_files::folder_entries(root + "/proc/" + std::to_string(pid) + "/task")) {
        std::uint32_t tid = 0;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), tid);
        if (ec == std::errc{} && end == name.data() + name.size() && tid != pid) {
            threads.push_back(tid);
        }
    }
    if (::setpriority(PRIO_PROCESS, pid, nice) != 0) {
        return errno;
    }
    for (const auto tid : threads) {
        ::setpriority(PRIO_PROCESS, tid, nice);
    }
    return 0;
}

RunResult run_priority_script(const PriorityRequest& request) {
    const int error = set_process_nice("/", request.pid, *nice_for_class(request.priority_class));
    if (error != 0) {
        return RunResult{1, "", base::os_error_text(error) + "\n", false};
    }
    return RunResult{0, "ok\n", "", false};
}

}  // namespace platform
