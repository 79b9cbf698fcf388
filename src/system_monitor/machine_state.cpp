/*
 * Builds and refreshes the machine figures that the commands share behind one lock.
 * build_machine_state() completes the sources, refreshes CPU, memory and processes, and lists
 * networks and disks; register_machine_state() hands the result to the application. Commands come
 * in through lock_for_command(). The refresh functions take no lock themselves, so once the state
 * is shared their caller must hold it.
 */
#include "system_monitor/machine_state.hpp"

#include "base/expected.hpp"
#include "platform/network_interfaces.hpp"
#include "platform/process_owners.hpp"
#include "system_monitor/panel_gate.hpp"

#include <algorithm>
#include <chrono>

namespace sysmon {
namespace {

// Gives the busy share of the ticks that passed, in percent: total from 1000 to 1200 and idle from
// 600 to 650 mean 150 busy of 200, so 75. A total that did not grow gives 0 and avoids a division
// by zero. An idle count that went backwards counts as no idle time, since the unsigned difference
// would wrap.
float usage_between(const platform::CpuTicks& before, const platform::CpuTicks& after) {
    if (after.total <= before.total) {
        return 0;
    }
    const auto total = static_cast<double>(after.total - before.total);
    const auto idle = static_cast<double>(after.idle >= before.idle ? after.idle - before.idle : 0);
    return static_cast<float>(std::clamp(100.0 * (total - idle) / total, 0.0, 100.0));
}

}  // namespace

MachineSources machine_sources(MachineSources sources) {
    if (!sources.now) {
        sources.now = [] { return Clock::now(); };
    }
    if (!sources.unix_now) {
        sources.unix_now = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    if (!sources.account_name) {
        sources.account_name = platform::account_name;
    }
    if (!sources.space) {
        // The root is copied into the lambda, because sources is a local object that is returned
        // and the reader outlives it.
        sources.space = [root = sources.root](const std::string& mount) {
            return platform::read_volume_space(root, mount);
        };
    }
    // In the numeric fields 0 means "not given", so a caller cannot ask for 0 itself.
    if (sources.clock_ticks == 0) {
        sources.clock_ticks = platform::clock_ticks_per_second();
    }
    if (sources.page_size == 0) {
        sources.page_size = platform::page_size();
    }
    if (sources.self_pid == 0) {
        sources.self_pid = platform::own_pid();
    }
    return sources;
}

std::expected<base::Guarded<Machine>::Locked, std::string> lock_for_command(MachineState& state,
                                                                            std::string_view panel_start_url) {
    // The gate comes first, so a refused call neither waits for the lock nor learns its state.
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(gate);
    }
    auto machine = state.guarded.lock();
    if (!machine) {
        return std::unexpected(std::string("busy"));
    }
    return std::move(*machine);
}

void refresh_cpu(CpuFigures& cpu, const std::string& root) {
    const auto stat = platform::read_proc_stat(root);
    // When the file cannot be read, the old figures and tick counts stay, and the next successful
    // refresh covers the longer interval.
    if (!stat) {
        return;
    }
    if (cpu.last.empty() && cpu.numbers.empty()) {
        // From here on numbers, cpus and last share one index and are not resized again, so a CPU
        // that first appears later is skipped below. Where facts is shorter, the brand stays empty
        // and the frequency 0.
        cpu.numbers = stat->cpu_numbers;
        const auto facts = platform::read_cpu_facts(root, cpu.numbers);
        cpu.cpus.resize(cpu.numbers.size());
        cpu.last.resize(cpu.numbers.size());
        for (std::size_t i = 0; i < facts.size() && i < cpu.cpus.size(); ++i) {
            cpu.cpus[i].brand = facts[i].brand;
            cpu.cpus[i].mhz = facts[i].mhz;
        }
        cpu.mhz = cpu.cpus.empty() ? 0 : cpu.cpus.front().mhz;
    }
    // A CPU that went offline is missing from the file and keeps its last figure.
    for (std::size_t i = 0; i < stat->cpu_numbers.size(); ++i) {
        // CPUs are matched by their kernel number, not by position. If 0 to 3 were listed and 1 is
        // offline, the file gives 0, 2, 3: CPU 2 is now second but still belongs to index 2.
        const auto listed = std::find(cpu.numbers.begin(), cpu.numbers.end(), stat->cpu_numbers[i]);
        if (listed == cpu.numbers.end()) {
            continue;
        }
        const auto index = static_cast<std::size_t>(listed - cpu.numbers.begin());
        auto& last = cpu.last[index];
        // Without an earlier count the difference is taken from zero, which gives the average
        // since the counters began.
        cpu.cpus[index].usage = last ? usage_between(*last, stat->cpus[i]) : usage_between({}, stat->cpus[i]);
        last = stat->cpus[i];
    }
    cpu.usage = cpu.last_all ? usage_between(*cpu.last_all, stat->all) : usage_between({}, stat->all);
    cpu.last_all = stat->all;
}

std::optional<std::uint64_t> physical_cores(CpuFigures& cpu, const std::string& root) {
    auto online = platform::read_online_cpus(root);
    // An unreadable list forces a new count. Without the first test, two empty optionals would
    // compare equal and the stored count would stay.
    if (!online || online != cpu.counted_online) {
        cpu.physical = platform::read_physical_cores(root);
        cpu.counted_online = std::move(online);
    }
    return cpu.physical;
}

void refresh_memory(SystemFigures& system, const std::string& root) {
    // A failed read keeps the previous figures.
    if (const auto memory = platform::read_memory(root)) {
        system.memory = *memory;
    }
}

TableSources table_sources(const Machine& machine) {
    return TableSources{machine.sources.root, machine.sources.clock_ticks, machine.sources.page_size,
                        machine.system.boot_time};
}

std::shared_ptr<MachineState> build_machine_state(MachineSources sources) {
    Machine machine;
    machine.sources = machine_sources(std::move(sources));
    // This reference leads into machine, so it must not be used once machine is moved at the end.
    const std::string& root = machine.sources.root;
    // The boot time has to be set before the loop, because table_sources() hands it to the process
    // table in each pass.
    if (const auto stat = platform::read_proc_stat(root)) {
        machine.system.boot_time = stat->boot_time;
    }
    for (int pass = 0; pass < 2; ++pass) {
        refresh_cpu(machine.system.cpu, root);
        refresh_memory(machine.system, root);
        refresh_process_table(machine.system.processes, table_sources(machine), machine.sources.now());
    }
    if (const auto counters = platform::read_interface_counters(root)) {
        for (const auto& interface : *counters) {
            // Current and previous start with the same reading, so the first difference is 0 and
            // not all the traffic counted so far.
            const NetworkReading reading{interface.rx_bytes, interface.tx_bytes};
            machine.networks.push_back({interface.name, reading, reading, interface.software});
        }
    }
    machine.disks = platform::list_volumes(root, machine.sources.space);
    machine.last_sample = machine.sources.now();
    return std::make_shared<MachineState>(std::move(machine));
}

void register_machine_state(framework::App& app, std::string_view panel_start_url) {
    // The figures are read on the calling thread during registration, and not at all when the
    // panel belongs to another app.
    if (context::names_panel_app(kPanelApp, panel_start_url)) {
        app.states().manage(build_machine_state());
    }
}

}  // namespace sysmon
