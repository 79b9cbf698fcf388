#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The page's word for a kernel DRM engine name; names it does not know are kept as they are.
std::string gpu_engine_word(std::string_view drm_engine);

// The device name of a PCI vendor and device id in a pci.ids database text, if listed.
std::optional<std::string> pci_device_name(std::string_view pci_ids, std::uint16_t vendor, std::uint16_t device);

// Busy time of one engine of a DRM client, with how many such engines it stands for.
struct DrmEngineTime {
    std::uint64_t ns = 0;
    std::uint64_t capacity = 1;
};

// A DRM client as one /proc/<pid>/fdinfo/<fd> text describes it.
struct DrmClientInfo {
    std::string pdev;  // PCI address
    std::string client_id;
    std::map<std::string, DrmEngineTime> engines;
};

// Nothing when the text names no device or no client, as a descriptor of another kind does.
std::optional<DrmClientInfo> parse_drm_fdinfo(std::string_view text);

// Reads the GPU figures of the DRM cards under <root>/sys/class/drm and of the processes that
// use them under <root>/proc, and writes them as the Windows GPU counters document: engine
// rows "e", adapter memory rows "m" and video controller rows "v". An adapter is named by its
// PCI address in place of a Windows LUID.
//
// The kernel reports busy time per client as a running total, while the document carries
// rates, so each sample is measured against the previous one; a client seen for the first
// time reads 0.
class DrmCounters {
public:
    explicit DrmCounters(std::string root, std::string pci_ids_path = "/usr/share/misc/pci.ids");

    nlohmann::ordered_json sample(std::uint64_t now_ns);

private:
    using ClientKey = std::pair<std::string, std::string>;  // PCI address, client id
    struct ClientReading {
        std::uint32_t pid = 0;
        std::map<std::string, DrmEngineTime> engines;
    };

    std::map<ClientKey, ClientReading> read_clients() const;
    std::optional<std::string> device_name(std::uint16_t vendor, std::uint16_t device);

    std::string root_;
    std::string pci_ids_path_;
    std::map<ClientKey, ClientReading> previous_;
    std::uint64_t previous_ns_ = 0;
    std::map<std::uint32_t, std::optional<std::string>> names_;  // vendor << 16 | device
};

}  // namespace platform
