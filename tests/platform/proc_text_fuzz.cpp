#include "platform/network_interfaces.hpp"
#include "platform/processes.hpp"
#include "platform/system_figures.hpp"
#include "platform/volumes.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Feeds the same text to every parser of /proc text; each must answer or decline, never crash
// or read past the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto stat = platform::parse_process_stat(text)) {
        (void)stat->kernel_thread();
    }
    (void)platform::parse_process_io(text);
    (void)platform::parse_schedstat_runtime(text);
    (void)platform::parse_newest_id(text);
    (void)platform::parse_effective_uid(text);
    (void)platform::join_command_line(text);
    (void)platform::parse_proc_stat(text);
    (void)platform::parse_meminfo(text);
    (void)platform::parse_loadavg(text);
    (void)platform::parse_uptime(text);
    (void)platform::os_release_value(text, "NAME");
    (void)platform::parse_cpuinfo(text);
    (void)platform::parse_net_dev(text);
    (void)platform::parse_mountinfo_line(text);
    return 0;
}
