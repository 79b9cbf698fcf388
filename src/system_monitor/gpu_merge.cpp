/*
 * Merges the counter rows of one sample into the GPU records and the process map.
 * merge_gpu_counters() sums the engine rows ("e") and memory rows ("m") by adapter id, then walks
 * the adapters in the order in which the engine rows first named them. Each adapter either
 * completes the nvidia record with the same PCI address or becomes a new record, described by its
 * controller row ("v"). The small readers are lenient: a missing or mistyped field gives an empty
 * text, null or 0 instead of an exception.
 */
#include "system_monitor/gpu_merge.hpp"

#include "base/whole_number.hpp"
#include "system_monitor/gpu_nvidia.hpp"
#include "system_monitor/json_number.hpp"
#include "system_monitor/parse_f64.hpp"
#include "system_monitor/script_json.hpp"
#include "system_monitor/white_space.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

namespace sysmon {
namespace {

struct MemorySums {
    double dedicated = 0;
    double shared = 0;
};

std::string text_of(const nlohmann::json& row, const char* key) {
    if (!row.is_object()) {
        return {};
    }
    const auto found = row.find(key);
    return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The pointer leads into row, so it is valid only while row lives and is not changed. Null covers
// both a missing key and a row that is not an object, which find() alone would not tell apart from
// a fault.
const nlohmann::json* field(const nlohmann::json& row, const char* key) {
    if (!row.is_object()) {
        return nullptr;
    }
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &*found;
}

double number_of(const nlohmann::json& row, const char* key) {
    const auto* value = field(row, key);
    return value != nullptr && value->is_number() ? value->get<double>() : 0;
}

// Memory counters may come as numeric text.
double number_or_text_of(const nlohmann::json& row, const char* key) {
    const auto* value = field(row, key);
    if (value != nullptr && value->is_string()) {
        return parse_f64(value->get_ref<const std::string&>()).value_or(0);
    }
    return number_of(row, key);
}

// The text after the first `marker`, up to a further `marker` if there is one.
std::optional<std::string_view> after(std::string_view name, std::string_view marker) {
    const auto start = name.find(marker);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    name.remove_prefix(start + marker.size());
    return name.substr(0, name.find(marker));
}

// Takes what stands between the marker and "_phys": "pid_12_luid_0000:01:00.0_phys_0" with the
// marker "_luid_" gives "0000:01:00.0". Without "_phys" the whole rest is taken, and without the
// marker the id is empty, which makes the callers skip the row.
std::string adapter_id(std::string_view name, std::string_view marker) {
    const auto part = after(name, marker);
    if (!part) {
        return {};
    }
    return std::string(part->substr(0, part->find("_phys")));
}

std::optional<unsigned> hex_part(std::string_view text, std::size_t max_digits) {
    if (text.size() > max_digits) {
        return std::nullopt;
    }
    return base::whole_number<unsigned>(text, 16);
}

}  // namespace

// Splits from the right, because the domain is optional: "01:00.0" has none and gets "0", so it
// becomes "0000:01:00.0", the same text that "00000000:01:00.0" gives. A domain above ffff is
// printed with more than four digits, not cut.
std::optional<std::string> pci_address(std::string_view text) {
    text = trim_white_space(text);
    const auto dot = text.rfind('.');
    const auto last_colon = text.rfind(':');
    if (dot == std::string_view::npos || last_colon == std::string_view::npos || dot < last_colon) {
        return std::nullopt;
    }
    // With the last colon at position 0, subtracting 1 would wrap around. The search from 0 finds
    // that same colon again, and the test for bus_colon < last_colon then keeps it from counting
    // as the end of a domain.
    const auto bus_colon = text.rfind(':', last_colon == 0 ? 0 : last_colon - 1);
    const bool has_domain = bus_colon != std::string_view::npos && bus_colon < last_colon;
    const std::string_view domain = has_domain ? text.substr(0, bus_colon) : std::string_view("0");
    const std::string_view bus = has_domain ? text.substr(bus_colon + 1, last_colon - bus_colon - 1)
                                            : text.substr(0, last_colon);
    const std::string_view device = text.substr(last_colon + 1, dot - last_colon - 1);
    const std::string_view function = text.substr(dot + 1);
    // The digit limits bound each value, so the longest result, with a domain of eight digits, has
    // 16 characters and fits the buffer.
    const auto d = hex_part(domain, 8);
    const auto b = hex_part(bus, 2);
    const auto s = hex_part(device, 2);
    const auto f = hex_part(function, 1);
    if (!d || !b || !s || !f) {
        return std::nullopt;
    }
    char out[32];
    std::snprintf(out, sizeof out, "%04x:%02x:%02x.%x", *d, *b, *s, *f);
    return std::string(out);
}

void merge_gpu_counters(const nlohmann::json& document, std::uint64_t total_memory, nlohmann::json& gpus,
                        nlohmann::json& procs) {
    std::vector<std::string> order;
    std::unordered_map<std::string, nlohmann::json> engines;
    std::unordered_map<std::uint32_t, std::unordered_map<std::string, double>> process_use;
    for (const auto& row : json_as_array(document, "e")) {
        const std::string name = text_of(row, "Name");
        const double figure = number_of(row, "UtilizationPercentage");
        const std::string luid = adapter_id(name, "_luid_");
        if (luid.empty()) {
            continue;
        }
        const auto engine = after(name, "engtype_");
        const std::string engine_name = engine ? std::string(*engine) : std::string("Other");
        // The map has no useful order, so order records each adapter once, at its first row, and
        // decides the order of the new records.
        if (!engines.contains(luid)) {
            order.push_back(luid);
            engines[luid] = nlohmann::json::object();
        }
        auto& slot = engines[luid][engine_name];
        // A new slot is null and counts as 0. The cap applies after each addition, so two rows of
        // 70 for the same engine give 100.
        slot = std::min(100.0, (slot.is_number() ? slot.get<double>() : 0.0) + figure);
        if (name.starts_with("pid_")) {
            const std::string_view rest = std::string_view(name).substr(4);
            if (const auto pid = parse_process_id(rest.substr(0, rest.find('_')))) {
                process_use[*pid][luid] += figure;
            }
        }
    }

    // A process gets its busiest adapter, not the sum over adapters: 30 on one and 45 on another
    // give 45. The sums are capped only here, after the choice. The result replaces a figure that
    // procs already holds for the process.
    for (const auto& [pid, sums] : process_use) {
        double largest = 0;
        for (const auto& [luid, sum] : sums) {
            largest = std::max(largest, sum);
        }
        procs[std::to_string(pid)] = finite_or_null(std::min(100.0, largest));
    }

    std::unordered_map<std::string, MemorySums> memory;
    for (const auto& row : json_as_array(document, "m")) {
        // This marker has no leading underscore, so a name that begins with "luid_" matches too.
        // The sums reach an adapter only when the id is spelled exactly as in its engine rows.
        const std::string luid = adapter_id(text_of(row, "Name"), "luid_");
        if (luid.empty()) {
            continue;
        }
        memory[luid].dedicated += number_or_text_of(row, "DedicatedUsage");
        memory[luid].shared += number_or_text_of(row, "SharedUsage");
    }

    std::vector<nlohmann::json> controllers;
    for (const auto& row : json_as_array(document, "v")) {
        if (text_of(row, "Name").find("Basic Render") == std::string::npos) {
            controllers.push_back(row);
        }
    }

    // Half of the system memory is reported as the shared total of each adapter, so 16 GiB gives 8
    // GiB.
    const double shared_total = static_cast<double>(total_memory) * 0.5;
    for (const auto& luid : order) {
        const auto address = pci_address(luid);
        // Both sides are normalised before they are compared. The test of address matters because
        // two empty optionals are equal: without it, an id that is not an address would match a
        // row whose text is not one either.
        const auto same_address = [&](const nlohmann::json& row, const char* key) {
            const auto* value = field(row, key);
            return address && value != nullptr && value->is_string() &&
                   pci_address(value->get_ref<const std::string&>()) == address;
        };
        // An adapter without a controller reads from this empty object, so its new record falls
        // back to the name "GPU", 0 for the dedicated total and null for the driver fields.
        static const nlohmann::json no_controller = nlohmann::json::object();
        const auto paired = std::find_if(controllers.begin(), controllers.end(),
                                         [&](const nlohmann::json& row) { return same_address(row, "PNPDeviceID"); });
        const nlohmann::json& controller = paired == controllers.end() ? no_controller : *paired;
        const auto sums = memory.contains(luid) ? memory[luid] : MemorySums{};
        const nlohmann::json& table = engines[luid];

        // The vendor test passes over the records that earlier rounds of this loop appended, which
        // carry "windows".
        const auto nvidia = std::find_if(gpus.begin(), gpus.end(), [&](const nlohmann::json& record) {
            return text_of(record, "vendor") == "nvidia" && same_address(record, "location");
        });
        // The nvidia record keeps its own load, dedicated memory and temperature. Its engines are
        // replaced as a whole, and the shared figures are set.
        if (nvidia != gpus.end()) {
            (*nvidia)["engines"] = table;
            (*nvidia)["shared_used"] = finite_or_null(sums.shared);
            (*nvidia)["shared_total"] = finite_or_null(shared_total);
            continue;
        }

        // The load of an adapter is that of its busiest engine: 40 for one and 25 for another give
        // 40. The first loop stored a number in each slot, so get() does not throw here.
        double util = 0;
        for (const auto& [engine, figure] : table.items()) {
            util = std::max(util, figure.get<double>());
        }
        const auto* name = field(controller, "Name");
        const auto copy_of = [&](const char* key) {
            const auto* value = field(controller, key);
            return value == nullptr ? nlohmann::json(nullptr) : *value;
        };
        gpus.push_back({
            {"id", luid},
            {"vendor", "windows"},
            {"name", name != nullptr && name->is_string() ? *name : nlohmann::json("GPU")},
            {"util", finite_or_null(util)},
            {"engines", table},
            {"ded_used", finite_or_null(sums.dedicated)},
            {"ded_total", finite_or_null(number_of(controller, "AdapterRAM"))},
            {"shared_used", finite_or_null(sums.shared)},
            {"shared_total", finite_or_null(shared_total)},
            {"temp", nullptr},
            {"driver", copy_of("DriverVersion")},
            {"driver_date", copy_of("DriverDate")},
            {"location", copy_of("PNPDeviceID")},
        });
    }
}

}  // namespace sysmon
