// Collection at a steady refresh, the way the page asks for it: the process table is refreshed
// every interval, and the CPU time of the whole process (its reading pool included) is divided
// by the refreshes and the processes seen. A driver (bench/collect_peers.py) runs it beside
// btop and top over the same process table.
//
//     bench_collect <interval-ms> <refreshes> [answer]
//
// With "answer" each refresh builds and writes the whole sysmon_processes answer as well.
#include "base/json_text.hpp"
#include "system_monitor/machine_state.hpp"
#include "system_monitor/process_list.hpp"

#include <sys/resource.h>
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
    double processes = 0;
    auto next = std::chrono::steady_clock::now();
    for (long i = 0; i < refreshes; ++i) {
        next += interval;
        std::this_thread::sleep_until(next);
        const double before = cpu_seconds();
        if (answer) {
            const auto list = sysmon::process_list(*state);
            const std::string text = base::to_json_text(*list);
            auto machine = state->guarded.lock();
            processes += static_cast<double>((**machine).system.processes.entries.size());
        } else {
            auto machine = state->guarded.lock();
            auto& m = **machine;
            sysmon::refresh_process_table(m.system.processes, sysmon::table_sources(m), m.sources.now());
            processes += static_cast<double>(m.system.processes.entries.size());
        }
        cpu += cpu_seconds() - before;
    }
    // One line that the driver reads: CPU microseconds per refresh, mean processes per refresh.
    std::printf("%.1f %.1f\n", cpu * 1e6 / static_cast<double>(refreshes), processes / static_cast<double>(refreshes));
    return 0;
}
