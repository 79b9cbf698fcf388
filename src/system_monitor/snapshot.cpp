#include "system_monitor/snapshot.hpp"

#include "base/expected.hpp"
#include "base/unicode_lower.hpp"
#include "base/utf8.hpp"
#include "platform/network_interfaces.hpp"
#include "platform/temperatures.hpp"
#include "system_monitor/json_number.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace sysmon {
namespace {

using nlohmann::json;

std::string disk_kind(platform::DiskKind kind) {
    switch (kind) {
    case platform::DiskKind::hdd:
        return "HDD";
    case platform::DiskKind::ssd:
        return "SSD";
    case platform::DiskKind::unknown:
        break;
    }
    return "Unknown(" + std::to_string(static_cast<int>(kind)) + ")";
}

json cpu_record(const CpuFigures& cpu, std::optional<std::uint64_t> physical) {
    json cores = json::array();
    for (const auto& core : cpu.cpus) {
        cores.push_back({{"mhz", core.mhz}, {"usage", finite_or_null(core.usage)}});
    }
    return {
        {"brand", cpu.cpus.empty() ? std::string() : base::lossy_utf8(cpu.cpus.front().brand)},
        {"cores", std::move(cores)},
        {"logical", cpu.cpus.size()},
        {"mhz", cpu_mhz(cpu)},
        {"physical", physical ? json(*physical) : json(nullptr)},
        {"usage", finite_or_null(cpu.usage)},
    };
}

json disk_record(const platform::Volume& volume) {
    return {
        {"free", volume.free},
        {"fs", base::lossy_utf8(volume.fs)},
        {"kind", disk_kind(volume.kind)},
        {"mount", base::lossy_utf8(volume.mount)},
        {"name", base::lossy_utf8(volume.name)},
        {"removable", volume.removable},
        {"total", volume.total},
    };
}

json memory_record(const platform::MemoryFigures& memory) {
    return {
        {"available", memory.available},
        {"swap_total", memory.swap_total},
        {"swap_used", memory.swap_used},
        {"total", memory.total},
        {"used", memory.total > memory.available ? memory.total - memory.available : 0},
    };
}

json temperature_record(const platform::Temperature& sensor) {
    return {
        {"c", finite_or_null(sensor.celsius)},
        {"critical", sensor.critical ? finite_or_null(*sensor.critical) : json(nullptr)},
        {"label", base::lossy_utf8(sensor.label)},
    };
}

// Interfaces missing from this reading (an adapter that went away) keep both readings.
void refresh_networks(std::vector<NetworkEntry>& networks, const std::string& root) {
    const auto counters = platform::read_interface_counters(root);
    if (!counters) {
        return;
    }
    for (auto& interface : networks) {
        for (const auto& reading : *counters) {
            if (reading.name == interface.name) {
                interface.previous = interface.current;
                interface.current = {reading.rx_bytes, reading.tx_bytes};
                break;
            }
        }
    }
}

}  // namespace

std::uint64_t per_second(std::uint64_t previous, std::uint64_t current, double seconds) {
    const std::uint64_t difference = current > previous ? current - previous : 0;
    const double rate = static_cast<double>(difference) / seconds;
    // Converting a double outside the integer range is undefined, so both ends are clamped first.
    if (!(rate > 0)) {
        return 0;
    }
    if (rate >= 18446744073709551616.0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(rate);
}

json network_record(const NetworkEntry& interface, double seconds) {
    return {
        {"name", base::lossy_utf8(interface.name)},
        {"rx_per_s", per_second(interface.previous.rx, interface.current.rx, seconds)},
        {"rx_total", interface.current.rx},
        {"tx_per_s", per_second(interface.previous.tx, interface.current.tx, seconds)},
        {"tx_total", interface.current.tx},
        {"virtual", interface.software || is_virtual_interface(interface.name)},
    };
}

bool is_virtual_interface(std::string_view name) {
    return name.starts_with("vEthernet") || base::unicode_lower(name).find("loopback") != std::string::npos;
}

std::uint64_t cpu_mhz(const CpuFigures& cpu) {
    if (cpu.mhz != 0 || cpu.cpus.empty()) {
        return cpu.mhz;
    }
    std::uint64_t sum = 0;
    for (const auto& core : cpu.cpus) {
        sum += core.mhz;
    }
    return sum / cpu.cpus.size();
}

std::optional<std::string_view> arch_word(std::string_view machine) {
    if (machine == "x86_64" || machine == "amd64") {
        return "x86_64";
    }
    if (machine.size() == 4 && machine.front() == 'i' && machine.ends_with("86")) {
        return "x86";
    }
    if (machine == "aarch64" || machine == "arm64") {
        return "arm64";
    }
    if (machine.starts_with("arm")) {
        return "arm";
    }
    if (machine.starts_with("mips")) {
        return "mips";
    }
    if (machine.starts_with("ppc") || machine.starts_with("powerpc")) {
        return "powerpc";
    }
    if (machine == "ia64") {
        return "ia64";
    }
    if (machine == "alpha") {
        return "alpha";
    }
    return std::nullopt;
}

json os_record(const platform::OsFacts& facts, std::optional<double> uptime, std::int64_t unix_now) {
    const auto text_or_null = [](const std::optional<std::string>& text) {
        return text ? json(base::lossy_utf8(*text)) : json(nullptr);
    };
    // Clamped before the conversion; no machine runs for 10^12 seconds.
    const std::uint64_t seconds = uptime ? static_cast<std::uint64_t>(std::min(*uptime, 1e12)) : 0;
    const std::int64_t boot = unix_now - static_cast<std::int64_t>(seconds);
    const auto arch = facts.machine ? arch_word(*facts.machine) : std::nullopt;
    // The kernel takes the place of the build number, and the distribution's version the
    // place of the major version.
    const std::string version = base::lossy_utf8(facts.version_id.value_or("0")) + " (" +
                                base::lossy_utf8(facts.kernel_release.value_or("")) + ")";
    return {
        {"arch", arch ? json(std::string(*arch)) : json(nullptr)},
        {"boot", boot > 0 ? static_cast<std::uint64_t>(boot) : 0},
        {"host", facts.host && base::is_valid_utf8(*facts.host) ? json(*facts.host) : json(nullptr)},
        {"kernel", text_or_null(facts.kernel_release)},
        {"long", text_or_null(facts.pretty_name)},
        {"name", "Linux"},
        {"uptime", seconds},
        {"version", version},
    };
}

std::expected<json, std::string> build_snapshot(MachineState& state, std::string_view panel_start_url) {
    auto machine = lock_for_command(state, panel_start_url);
    if (!machine) {
        return base::error_of(machine);
    }
    Machine& m = **machine;
    const std::string& root = m.sources.root;
    refresh_cpu(m.system.cpu, root);
    refresh_memory(m.system, root);

    const auto now = m.sources.now();
    const double seconds = std::max(std::chrono::duration<double>(now - m.last_sample).count(), 0.001);
    m.last_sample = now;

    refresh_networks(m.networks, root);
    for (auto& volume : m.disks) {
        if (const auto space = m.sources.space(volume.mount)) {
            volume.free = space->free;
        }
    }

    json disks = json::array();
    for (const auto& volume : m.disks) {
        disks.push_back(disk_record(volume));
    }
    json networks = json::array();
    for (const auto& interface : m.networks) {
        networks.push_back(network_record(interface, seconds));
    }
    json temps = json::array();
    for (const auto& sensor : platform::read_temperatures(root)) {
        temps.push_back(temperature_record(sensor));
    }
    const auto load = platform::read_load(root).value_or(std::array<double, 3>{});
    json snapshot = {
        {"cpu", cpu_record(m.system.cpu, physical_cores(m.system.cpu, root))},
        {"disks", std::move(disks)},
        {"load", {finite_or_null(load[0]), finite_or_null(load[1]), finite_or_null(load[2])}},
        {"memory", memory_record(m.system.memory)},
        {"networks", std::move(networks)},
        {"os", os_record(platform::read_os_facts(root), platform::read_uptime(root), m.sources.unix_now())},
        {"processes", m.system.processes.entries.size()},
        {"temps", std::move(temps)},
    };
    return snapshot;
}

}  // namespace sysmon
