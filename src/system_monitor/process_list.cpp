#include "system_monitor/process_list.hpp"

#include "base/expected.hpp"
#include "base/utf8.hpp"
#include "system_monitor/json_number.hpp"

#include <algorithm>

namespace sysmon {

using nlohmann::json;

const std::optional<std::string>& AccountNames::name(std::uint32_t uid) {
    auto found = names_.find(uid);
    if (found == names_.end()) {
        auto name = lookup_(uid);
        if (name) {
            name = base::lossy_utf8(*name);
        }
        found = names_.emplace(uid, std::move(name)).first;
    }
    return found->second;
}

std::string display_name(std::string_view name, const std::optional<std::string>& exe) {
    // The kernel cuts a name at 15 bytes, possibly inside a letter, so the bytes are compared
    // before either side is turned into text.
    if (name.size() < 15 || !exe) {
        return base::lossy_utf8(name);
    }
    const auto slash = exe->rfind('/');
    const std::string_view file = slash == std::string::npos ? std::string_view(*exe)
                                                             : std::string_view(*exe).substr(slash + 1);
    return base::lossy_utf8(!file.empty() && file.starts_with(name) ? file : name);
}

std::string_view status_word(char state) {
    switch (state) {
    case 'R':
        return "running";
    case 'S':
    case 'I':
        return "sleeping";
    case 'T':
        return "stopped";
    case 'Z':
        return "zombie";
    case 'X':
    case 'x':
        return "dead";
    default:
        return "other";
    }
}

json process_record(const ProcessEntry& process, AccountNames& accounts, float logical_cpus) {
    const auto saturating_difference = [](std::uint64_t current, std::uint64_t previous) {
        return current > previous ? current - previous : 0;
    };
    const std::optional<std::string>* user = process.uid ? &accounts.name(*process.uid) : nullptr;
    // Filled in key order with a hint at the end, which spares the thousands of records of
    // each answer a search and the temporary pairs of a braced list.
    json record(json::value_t::object);
    auto& fields = record.get_ref<json::object_t&>();
    const auto add = [&fields](const char* key, json value) {
        fields.emplace_hint(fields.end(), key, std::move(value));
    };
    add("cmd", process.cmd);
    add("cpu", finite_or_null(process.cpu_percent / logical_cpus));
    add("exe", process.exe ? json(base::lossy_utf8(*process.exe)) : json(nullptr));
    add("mem", process.mem);
    add("name", display_name(process.name, process.exe));
    add("pid", process.pid);
    add("ppid", process.ppid != 0 ? json(process.ppid) : json(nullptr));
    add("read", saturating_difference(process.io_current.read_bytes, process.io_previous.read_bytes));
    add("run", process.run);
    add("start", process.start);
    add("status", status_word(process.state));
    add("user", user != nullptr && user->has_value() ? json(**user) : json(nullptr));
    add("vmem", process.vmem);
    add("written", saturating_difference(process.io_current.write_bytes, process.io_previous.write_bytes));
    return record;
}

std::expected<json, std::string> process_list(MachineState& state) {
    auto machine = lock_for_command(state);
    if (!machine) {
        return base::error_of(machine);
    }
    Machine& m = **machine;
    refresh_process_table(m.system.processes, table_sources(m), m.sources.now());
    const auto& entries = m.system.processes.entries;
    AccountNames accounts(m.sources.account_name);
    // Every owner is named first, so that building the records only finds names and the pool
    // may build them side by side.
    for (const auto& process : entries) {
        if (process.uid) {
            accounts.name(*process.uid);
        }
    }
    const float logical_cpus = m.system.cpu.cpus.empty() ? 1.0f : static_cast<float>(m.system.cpu.cpus.size());
    json processes(json::value_t::array);
    auto& records = processes.get_ref<json::array_t&>();
    records.resize(entries.size());
    for_each_chunk(m.system.processes, entries.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            records[i] = process_record(entries[i], accounts, logical_cpus);
        }
    });
    return json{{"processes", std::move(processes)}, {"self", m.sources.self_pid}};
}

}  // namespace sysmon
