/*
 * Reads temperature sensors from sysfs below root and answers them in degrees Celsius, each with a
 * critical limit where one is given. The hwmon chips are asked first, and the thermal zones only
 * if those yield nothing. Both readers list their folders through numbered_entries, which gives a
 * stable order, and skip a sensor whose value cannot be read.
 */
#include "platform/temperatures.hpp"

#include "base/whole_number.hpp"
#include "platform/linux/text_file.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

namespace platform {
namespace {

// Entries "<prefix><number><suffix>" of a folder, ordered by number.
std::vector<std::pair<unsigned, std::string>> numbered_entries(const std::string& folder, std::string_view prefix,
                                                               std::string_view suffix) {
    std::vector<std::pair<unsigned, std::string>> entries;
    for (const auto& entry : linux_files::folder_entries(folder)) {
        const std::string_view name = entry;
        // The length check demands at least one character between prefix and suffix, so the cut
        // below cannot run past the name.
        if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size()) {
            continue;
        }
        const auto digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (const auto number = base::whole_number<unsigned>(digits)) {
            entries.emplace_back(*number, entry);
        }
    }
    // Sorting by the number puts "temp2_input" before "temp10_input", which an order by name would
    // not.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The kernel gives thousandths of a degree: 45500 becomes 45.5.
std::optional<float> read_millidegrees(const std::string& path) {
    const auto value = linux_files::read_integer(path);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<float>(*value) / 1000.0f;
}

std::vector<Temperature> read_hwmon(const std::string& root) {
    std::vector<Temperature> sensors;
    const std::string base = root + "/sys/class/hwmon";
    for (const auto& [number, chip_folder] : numbered_entries(base, "hwmon", "")) {
        const std::string folder = base + "/" + chip_folder;
        // A chip without a readable name goes by its folder, such as "hwmon0".
        const std::string chip = linux_files::read_line(folder + "/name").value_or(chip_folder);
        for (const auto& [index, input] : numbered_entries(folder, "temp", "_input")) {
            const auto celsius = read_millidegrees(folder + "/" + input);
            if (!celsius) {
                continue;
            }
            const std::string stem = folder + "/temp" + std::to_string(index);
            const auto label = linux_files::read_line(stem + "_label");
            // The label follows the chip name, as in "coretemp Core 0". Without a label, several
            // sensors of a chip share the bare chip name.
            sensors.push_back({label ? chip + " " + *label : chip, *celsius, read_millidegrees(stem + "_crit")});
        }
    }
    return sensors;
}

std::vector<Temperature> read_thermal_zones(const std::string& root) {
    std::vector<Temperature> sensors;
    const std::string base = root + "/sys/class/thermal";
    for (const auto& [number, zone_folder] : numbered_entries(base, "thermal_zone", "")) {
        const std::string folder = base + "/" + zone_folder;
        const auto celsius = read_millidegrees(folder + "/temp");
        if (!celsius) {
            continue;
        }
        Temperature sensor{linux_files::read_line(folder + "/type").value_or(zone_folder), *celsius, std::nullopt};
        for (const auto& [trip, type_file] : numbered_entries(folder, "trip_point_", "_type")) {
            // An unreadable type compares unequal and is passed over. The lowest numbered critical
            // trip point decides, and the search ends there even if its temperature cannot be
            // read.
            if (linux_files::read_line(folder + "/" + type_file) == "critical") {
                sensor.critical = read_millidegrees(folder + "/trip_point_" + std::to_string(trip) + "_temp");
                break;
            }
        }
        sensors.push_back(std::move(sensor));
    }
    return sensors;
}

}  // namespace

std::vector<Temperature> read_temperatures(const std::string& root) {
    auto sensors = read_hwmon(root);
    // The two sources are not merged, as both can report the same sensor.
    if (sensors.empty()) {
        sensors = read_thermal_zones(root);
    }
    return sensors;
}

}  // namespace platform
