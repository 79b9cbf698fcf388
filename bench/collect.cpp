// Collection at a steady refresh, the way the page asks for it: the process table is refreshed
// every interval, and the CPU time of the whole process (its reading pool included) is divided
// by the refreshes and the processes seen; beside it, the share of processes whose I/O counters
// were kept without a read, and the wall time of one refresh. A driver (bench/collect_peers.py) runs it beside
// btop and top over the same process table.
//
//     bench_collect <interval-ms> <refreshes> [answer]
//
// With "answer" each refresh builds and writes the whole sysmon_processes answer as well.
#include "base/json_text.hpp"
#include "system_monitor/machine_state.hpp"
#include "system_monitor/process_list.hpp"

#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double carried_share(const sysmon::ProcessTable& table) {
    const auto carried = std::ranges::count_if(table.entries, [](const auto& entry) { return entry.io_carried; });
    return table.entries.empty() ? 0.0 : static_cast<double>(carried) / static_cast<double>(table.entries.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_collect <interval-ms> <refreshes> [answer]\n");
        return 2;
    }
    const auto interval = std::chrono::milliseconds(std::atol(argv[1]));
    const long refreshes = std::atol(argv[2]);
    const bool answer = argc > 3 && std::string(argv[3]) == "answer";
    const auto state = sysmon::build_machine_state();
    double cpu = 0;
    double wall = 0;
    double processes = 0;
    double carried = 0;
    auto next = std::chrono::steady_clock::now();
    for (long i = 0; i < refreshes; ++i) {
        next += interval;
        std::this_thread::sleep_until(next);
        const double before = cpu_seconds();
        const auto started = std::chrono::steady_clock::now();
        if (answer) {
            const auto list = sysmon::process_list(*state);
            const std::string text = base::to_json_text(*list);
        } else {
            auto machine = state->guarded.lock();
            auto& m = **machine;
            sysmon::refresh_process_table(m.system.processes, sysmon::table_sources(m), m.sources.now());
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        cpu += cpu_seconds() - before;
        auto machine = state->guarded.lock();
        const auto& table = (**machine).system.processes;
        processes += static_cast<double>(table.entries.size());
        carried += carried_share(table);
    }
    // One line that the driver reads: CPU microseconds per refresh, mean processes per refresh,
    // mean share of processes whose I/O was kept unread, wall milliseconds per refresh.
    const auto mean = [refreshes](double total) { return total / static_cast<double>(refreshes); };
    std::printf("%.1f %.1f %.4f %.3f\n", mean(cpu * 1e6), mean(processes), mean(carried), mean(wall * 1e3));
    return 0;
}
