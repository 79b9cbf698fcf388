/*
 * Ends a process, or a whole tree, from a process table refreshed in the same call. The request
 * passes the app gate, the refresh and the check of protected ids before any process is signalled.
 * `kill_list` then fixes the order, and each listed id is looked up again for the entry whose
 * start time guards against a reused id.
 */
#include "system_monitor/process_kill.hpp"

#include "base/expected.hpp"
#include "platform/process_control.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace sysmon {
namespace {

const ProcessEntry* find_entry(const ProcessTable& table, std::uint32_t pid) {
    // The binary search relies on the table ascending by pid, the order in which
    // refresh_process_table leaves it.
    const auto found = std::lower_bound(table.entries.begin(), table.entries.end(), pid,
                                        [](const ProcessEntry& entry, std::uint32_t id) { return entry.pid < id; });
    return found != table.entries.end() && found->pid == pid ? &*found : nullptr;
}

}  // namespace

std::vector<std::uint32_t> kill_list(const ProcessTable& table, std::uint32_t pid, bool tree, std::uint32_t self) {
    std::vector<std::uint32_t> list{pid};
    if (!tree) {
        return list;
    }
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> children;
    for (const auto& entry : table.entries) {
        children[entry.ppid].push_back(entry.pid);
    }
    std::unordered_set<std::uint32_t> listed{pid};
    // `list` is both the result and the queue of the walk. It grows inside the loop, so it is
    // indexed: push_back may move the elements and break iterators.
    for (std::size_t taken = 0; taken < list.size(); ++taken) {
        const auto found = children.find(list[taken]);
        if (found == children.end()) {
            continue;
        }
        for (const auto child : found->second) {
            // Skipping the shell here also cuts off its branch, since only listed ids have their
            // children looked up. The insert fails for an id already listed, which ends loops.
            if (child != self && listed.insert(child).second) {
                list.push_back(child);
            }
        }
    }
    return list;
}

bool end_listed_process(const std::string& root, const ProcessEntry& entry) {
    // The platform confirms the start time once it holds the process, so the signal reaches
    // the listed process or none.
    return !platform::end_process(entry.pid, entry.start_ticks, root);
}

std::expected<nlohmann::json, std::string> sysmon_kill(MachineState& state, std::uint32_t pid, std::optional<bool> tree,
                                                       const Signaller& signaller, std::string_view panel_start_url) {
    auto machine = lock_for_command(state, panel_start_url);
    if (!machine) {
        return base::error_of(machine);
    }
    Machine& m = **machine;
    const std::uint32_t self = m.sources.self_pid;
    ProcessTable& table = m.system.processes;
    // The refresh comes first so that parent links and start times are current when the list is
    // built.
    refresh_process_table(table, table_sources(m), m.sources.now());

    const ProcessEntry* own = find_entry(table, self);
    // Besides low ids and the shell itself, the shell's direct parent is refused. When the shell
    // has no entry in the table, the parent check drops out.
    if (pid < 5 || pid == self || (own != nullptr && own->ppid != 0 && own->ppid == pid)) {
        return std::unexpected(std::string(kCannotEnd));
    }

    const auto list = kill_list(table, pid, tree.value_or(false), self);
    std::uint64_t ended = 0;
    // The reverse of breadth-first order puts children before their parents. If 10 has children 11
    // and 12, and 11 has child 13, the list is 10, 11, 12, 13 and the signals go to 13, 12, 11,
    // 10.
    for (auto id = list.rbegin(); id != list.rend(); ++id) {
        const ProcessEntry* entry = find_entry(table, *id);
        // A requested id that is not in the table is still in the list, so without `tree` it
        // answers asked 1, ended 0.
        if (entry == nullptr) {
            continue;
        }
        const bool done = signaller ? signaller(*entry) : end_listed_process(m.sources.root, *entry);
        ended += done ? 1 : 0;
    }
    return nlohmann::json{{"asked", list.size()}, {"ended", ended}};
}

}  // namespace sysmon
