#pragma once

#include "base/guarded.hpp"
#include "context/app_config.hpp"
#include "framework/app.hpp"
#include "platform/system_figures.hpp"
#include "platform/volumes.hpp"
#include "system_monitor/process_table.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sysmon {

// Where the machine's figures come from. The program reads "/" and the real clocks; tests
// point the readers at fixture trees and fakes.
struct MachineSources {
    std::string root = "/";
    std::function<Clock::time_point()> now;
    std::function<std::int64_t()> unix_now;  // wall-clock seconds
    std::function<std::optional<std::string>(std::uint32_t uid)> account_name;
    platform::SpaceReader space;  // free and total bytes of a mount point
    std::uint64_t clock_ticks = 0;
    std::uint64_t page_size = 0;
    std::uint32_t self_pid = 0;
};

// Fills every reader left empty with the real machine's.
MachineSources machine_sources(MachineSources sources = {});

struct Cpu {
    float usage = 0;
    std::uint64_t mhz = 0;
    std::string brand;  // raw bytes
};

struct CpuFigures {
    std::vector<Cpu> cpus;
    std::vector<std::uint32_t> numbers;  // the kernel's number of each listed CPU
    float usage = 0;
    std::uint64_t mhz = 0;  // the first CPU's
    std::optional<platform::CpuTicks> last_all;
    std::vector<std::optional<platform::CpuTicks>> last;
    // The physical core count with the online list it was counted for; counted again when the
    // list changes, so a snapshot does not read every CPU's topology files each time.
    std::optional<std::string> counted_online;
    std::optional<std::uint64_t> physical;
};

struct SystemFigures {
    CpuFigures cpu;
    platform::MemoryFigures memory;
    ProcessTable processes;
    std::optional<std::uint64_t> boot_time;
};

struct NetworkReading {
    std::uint64_t rx = 0;
    std::uint64_t tx = 0;
};

struct NetworkEntry {
    std::string name;  // raw bytes
    NetworkReading current;
    NetworkReading previous;
    bool software = false;  // a software device of the kernel (bridge, tunnel, veth...)
};

struct Machine {
    MachineSources sources;
    SystemFigures system;
    std::vector<NetworkEntry> networks;   // listed once
    std::vector<platform::Volume> disks;  // listed once
    Clock::time_point last_sample;
};

// The machine's figures behind their one lock. An exception that leaves a locked section
// breaks the lock for good and the commands answer "busy".
struct MachineState {
    explicit MachineState(Machine machine) : guarded(std::move(machine)) {}
    base::Guarded<Machine> guarded;
};

// What every command on the machine state does first: the panel gate, then the lock, which
// answers "busy" once broken.
[[nodiscard]] std::expected<base::Guarded<Machine>::Locked, std::string> lock_for_command(
    MachineState& state, std::string_view panel_start_url = context::panel_start_url());

// Refreshes every CPU's usage; the CPU list and its frequencies are read at the first refresh
// only and stay fixed.
void refresh_cpu(CpuFigures& cpu, const std::string& root);
std::optional<std::uint64_t> physical_cores(CpuFigures& cpu, const std::string& root);
void refresh_memory(SystemFigures& system, const std::string& root);
TableSources table_sources(const Machine& machine);

// Reads everything twice back to back, so usage figures cover one interval, then lists the
// interfaces and volumes once. Cannot fail: a figure that cannot be read stays empty.
std::shared_ptr<MachineState> build_machine_state(MachineSources sources = {});

// Registers the machine state with the application, only in the System Monitor app's build.
void register_machine_state(framework::App& app, std::string_view panel_start_url = context::panel_start_url());

}  // namespace sysmon
