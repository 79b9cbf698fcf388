// Cost of one machine snapshot on this machine, and of the readers it calls.
#include "system_monitor/snapshot.hpp"
#include "platform/network_interfaces.hpp"
#include "platform/system_figures.hpp"
#include "platform/temperatures.hpp"

#include <benchmark/benchmark.h>

namespace {

// The machine state is built once, outside the timed loop, and all iterations take their snapshot
// from it.
void BM_snapshot(benchmark::State& state) {
    const auto machine_state = sysmon::build_machine_state();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sysmon::build_snapshot(*machine_state));
    }
}

// This and the readers below take the root of the file tree as an argument, here the real one.
// DoNotOptimize keeps the unused result from being optimised away.
void BM_proc_stat(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::read_proc_stat("/"));
    }
}

void BM_interfaces(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::read_interface_counters("/"));
    }
}

void BM_temperatures(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::read_temperatures("/"));
    }
}

void BM_physical_cores(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::read_physical_cores("/"));
    }
}

void BM_os_facts(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::read_os_facts("/"));
    }
}

// Read once at construction; shown for scale against one snapshot.
void BM_cpu_facts(benchmark::State& state) {
    // Read before the loop because only its CPU numbers are needed, so its cost does not count in
    // the figure.
    const auto stat = platform::read_proc_stat("/");
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::read_cpu_facts("/", stat->cpu_numbers));
    }
}

// All are reported in microseconds, so each reader can be set directly against the whole snapshot.
BENCHMARK(BM_snapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_proc_stat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_interfaces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_temperatures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_physical_cores)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_os_facts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_cpu_facts)->Unit(benchmark::kMicrosecond);

}  // namespace

// Supplies main, which also takes the library's flags, such as a filter by name.
BENCHMARK_MAIN();
