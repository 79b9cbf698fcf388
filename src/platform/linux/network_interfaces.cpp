#include "platform/network_interfaces.hpp"

#include "base/lines.hpp"
#include "base/whole_number.hpp"
#include "platform/linux/text_file.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace platform {

std::vector<InterfaceCounters> parse_net_dev(std::string_view text) {
    std::vector<InterfaceCounters> interfaces;
    base::for_each_line(text, [&](std::string_view line) {
        // The two heading lines carry "|" where counter lines carry the name and its colon.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || line.find('|') != std::string_view::npos) {
            return;
        }
        std::string_view name = line.substr(0, colon);
        name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
        std::string_view rest = line.substr(colon + 1);
        std::uint64_t counters[9] = {};
        bool complete = !name.empty();
        for (std::size_t i = 0; i < 9 && complete; ++i) {
            rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
            const std::string_view field = rest.substr(0, rest.find(' '));
            const auto counter = base::whole_number<std::uint64_t>(field);
            complete = counter.has_value();
            counters[i] = counter.value_or(0);
            rest.remove_prefix(field.size());
        }
        if (complete) {
            interfaces.push_back({std::string(name), counters[0], counters[8]});
        }
    });
    return interfaces;
}

namespace {

// /sys/class/net/<name> links to the device; software interfaces have theirs under the virtual tree.
bool is_software_interface(const std::filesystem::path& sys, const std::string& name) {
    std::error_code error;
    const auto device = std::filesystem::canonical(sys / "class/net" / name, error);
    if (error) {
        return false;
    }
    const auto virtual_net = std::filesystem::canonical(sys / "devices/virtual/net", error);
    return !error && device.parent_path() == virtual_net;
}

}  // namespace

std::optional<std::vector<InterfaceCounters>> read_interface_counters(const std::string& root) {
    const auto text = linux_files::read_text(root + "/proc/net/dev");
    if (!text) {
        return std::nullopt;
    }
    auto interfaces = parse_net_dev(*text);
    const std::filesystem::path sys = root + "/sys";
    for (auto& interface : interfaces) {
        interface.software = interface.name.find('/') == std::string::npos &&
                             is_software_interface(sys, interface.name);
    }
    return interfaces;
}

}  // namespace platform
