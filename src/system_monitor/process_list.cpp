/*
 * Answers the process table as JSON text, written directly instead of through a tree of JSON
 * values. `process_list` refreshes the table, prepares the account names and the CPU count for
 * this call, and wraps the array from `process_records_text` in an object. Owners are named on the
 * calling thread first, then the records are written in chunks that may run on several threads,
 * and finally they are joined in table order. `process_record` builds the same record as a tree,
 * so the two forms must change together.
 */
#include "system_monitor/process_list.hpp"

#include "base/expected.hpp"
#include "base/json_text.hpp"
#include "base/utf8.hpp"
#include "system_monitor/json_number.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace sysmon {

using nlohmann::json;

namespace {

std::uint64_t saturating_difference(std::uint64_t current, std::uint64_t previous) {
    // A counter can fall, for example to zero when the I/O file becomes unreadable. From 5000 to 0
    // this gives 0, where plain unsigned subtraction would wrap to a huge number. A process seen
    // for the first time has a previous reading of zero and so shows its whole total.
    return current > previous ? current - previous : 0;
}

}  // namespace

// A failed lookup is stored as well, so an unknown uid is not asked for again. The returned
// reference stays valid while more names are added, since an unordered_map does not move its
// elements. A miss changes the map, so concurrent calls are allowed only for uids already present.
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
    // The prefix test keeps the name when the executable is called something else, as with a
    // script run by an interpreter. The name "system-monitor-" (15 bytes) with
    // "/usr/bin/system-monitor-daemon" gives "system-monitor-daemon".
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
    // States without a word of their own land here, such as 'D', the uninterruptible sleep.
    default:
        return "other";
    }
}

json process_record(const ProcessEntry& process, AccountNames& accounts, float logical_cpus) {
    // Points into the cache of `accounts`; null when the owner of the process could not be read.
    const std::optional<std::string>* user = process.uid ? &accounts.name(*process.uid) : nullptr;
    // Filled in key order with a hint at the end, which spares the thousands of records of
    // each answer a search and the temporary pairs of a braced list.
    json record(json::value_t::object);
    auto& fields = record.get_ref<json::object_t&>();
    const auto add = [&fields](const char* key, json value) {
        fields.emplace_hint(fields.end(), key, std::move(value));
    };
    // Keys must be added in ascending order for the hint to hold; one out of order would still be
    // stored correctly but would cost a search.
    add("cmd", process.cmd);
    // The table counts one fully used CPU as 100, so the division turns it into a share of the
    // machine: 200 on 4 CPUs becomes 50.
    add("cpu", finite_or_null(process.cpu_percent / logical_cpus));
    add("exe", process.exe ? json(base::lossy_utf8(*process.exe)) : json(nullptr));
    add("mem", process.mem);
    add("name", display_name(process.name, process.exe));
    add("pid", process.pid);
    // Parent id 0 means no parent and is answered as null.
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

namespace {

void append_number(std::string& out, std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so the conversion always fits and its error code
    // needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// The library's own shortest form, so that 50 is written 50.0 as in its dump.
void append_figure(std::string& out, double value) {
    // JSON has no infinity or NaN; the library dumps both as null too.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char digits[64];
    // This function belongs to the library's internal namespace, so a library update may change
    // it. It writes no terminating zero; the returned end marks the length.
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// Escaped as the JSON library dumps a string: quote, backslash and bytes below 0x20. Text that
// is not valid UTF-8 goes through the library itself, so its replacement stays the same.
void append_string(std::string& out, std::string_view text) {
    if (!base::is_valid_utf8(text)) {
        out += base::to_json_text(json(std::string(text)));
        return;
    }
    constexpr std::string_view hex = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: bytes from 0x80 up, the parts of multi-byte
            // letters, would be negative and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                const auto byte = static_cast<unsigned char>(c);
                out += "\\u00";
                out.push_back(hex[byte >> 4]);
                out.push_back(hex[byte & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void append_optional_string(std::string& out, const std::optional<std::string>& text) {
    if (text) {
        append_string(out, *text);
    } else {
        out += "null";
    }
}

// The same bytes as process_record dumped, written without the tree.
void write_process_record(std::string& out, const ProcessEntry& process, AccountNames& accounts, float logical_cpus) {
    // Keys stand in alphabetical order because the library's object is a sorted map and dumps them
    // so. A new field has to go in its sorted place here and into `process_record`.
    out += R"({"cmd":)";
    append_string(out, process.cmd);
    out += R"(,"cpu":)";
    // The division is done in float, as in `process_record`, and widened afterwards; dividing in
    // double could print other digits.
    append_figure(out, static_cast<double>(process.cpu_percent / logical_cpus));
    out += R"(,"exe":)";
    if (process.exe) {
        // Made valid UTF-8 first, so `append_string` takes its direct path.
        append_string(out, base::lossy_utf8(*process.exe));
    } else {
        out += "null";
    }
    out += R"(,"mem":)";
    append_number(out, process.mem);
    out += R"(,"name":)";
    append_string(out, display_name(process.name, process.exe));
    out += R"(,"pid":)";
    append_number(out, process.pid);
    out += R"(,"ppid":)";
    if (process.ppid != 0) {
        append_number(out, process.ppid);
    } else {
        out += "null";
    }
    out += R"(,"read":)";
    append_number(out, saturating_difference(process.io_current.read_bytes, process.io_previous.read_bytes));
    out += R"(,"run":)";
    append_number(out, process.run);
    out += R"(,"start":)";
    append_number(out, process.start);
    out += R"(,"status":)";
    append_string(out, status_word(process.state));
    out += R"(,"user":)";
    if (process.uid) {
        append_optional_string(out, accounts.name(*process.uid));
    } else {
        out += "null";
    }
    out += R"(,"vmem":)";
    append_number(out, process.vmem);
    out += R"(,"written":)";
    append_number(out, saturating_difference(process.io_current.write_bytes, process.io_previous.write_bytes));
    out.push_back('}');
}

}  // namespace

std::string process_records_text(ProcessTable& table, AccountNames& accounts, float logical_cpus) {
    const auto& entries = table.entries;
    // Every owner is named first, so that writing the records only finds names and the pool
    // may write them side by side.
    for (const auto& process : entries) {
        if (process.uid) {
            accounts.name(*process.uid);
        }
    }
    // Each record has its own slot, so threads writing different records share no string and need
    // no lock, and the order of the table is kept.
    std::vector<std::string> records(entries.size());
    for_each_chunk(table, entries.size(), table.processes_per_reader, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            write_process_record(records[i], entries[i], accounts, logical_cpus);
        }
    });
    // Two bytes for the brackets and one per record for a comma, one more than needed when there
    // are records: two of 100 bytes reserve 204 and fill 203. The join then runs without
    // reallocation.
    std::size_t size = 2;
    for (const auto& record : records) {
        size += record.size() + 1;
    }
    std::string text;
    text.reserve(size);
    text.push_back('[');
    for (const auto& record : records) {
        // A size above 1 means a record already follows the opening bracket, so every record but
        // the first gets a comma. An empty table gives [].
        if (text.size() > 1) {
            text.push_back(',');
        }
        text += record;
    }
    text.push_back(']');
    return text;
}

std::expected<json, std::string> process_list(MachineState& state, std::string_view panel_start_url) {
    auto machine = lock_for_command(state, panel_start_url);
    if (!machine) {
        return base::error_of(machine);
    }
    Machine& m = **machine;
    refresh_process_table(m.system.processes, table_sources(m), m.sources.now());
    // Holds a reference to the lookup function in the machine's sources, so it must not outlive
    // them. Being made anew for each call, it picks up a renamed account on the next one.
    AccountNames accounts(m.sources.account_name);
    // An empty CPU list counts as one CPU, which avoids a division by zero.
    const float logical_cpus = m.system.cpu.cpus.empty() ? 1.0f : static_cast<float>(m.system.cpu.cpus.size());
    // The outer keys are sorted as well, "processes" before "self", as a library dump would have
    // them.
    std::string text = R"({"processes":)";
    text += process_records_text(m.system.processes, accounts, logical_cpus);
    text += R"(,"self":)";
    append_number(text, m.sources.self_pid);
    text.push_back('}');
    return base::dumped_json(text);
}

}  // namespace sysmon
