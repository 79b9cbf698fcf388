#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct InterfaceCounters {
    std::string name;  // raw bytes
    std::uint64_t rx_bytes = 0;
    std::uint64_t tx_bytes = 0;
    // The interface's device lies under /sys/devices/virtual/net: a bridge, tunnel, veth, ifb...
    bool software = false;
};

// Every interface of /proc/net/dev in the file's order; lines that do not parse are left out.
std::vector<InterfaceCounters> parse_net_dev(std::string_view text);

// One read gives the counters of every interface, each with its sysfs kind; nothing when the
// file cannot be read.
std::optional<std::vector<InterfaceCounters>> read_interface_counters(const std::string& root);

}  // namespace platform
