#include "platform/linux/drm_counters.hpp"

#include "base/ascii.hpp"
#include "base/lines.hpp"
#include "base/unique_fd.hpp"
#include "base/whole_number.hpp"
#include "platform/linux/text_fields.hpp"
#include "platform/linux/text_file.hpp"
#include "platform/processes.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <set>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kDriNodePrefix = "/dev/dri/";
constexpr std::string_view kEnginePrefix = "drm-engine-";
constexpr std::string_view kCapacityPrefix = "drm-engine-capacity-";

template <class Number>
std::optional<Number> read_number(std::string_view text, int base = 10) {
    text = base::trim_ascii_space(text);
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) {
        text.remove_prefix(2);
    }
    return base::whole_number<Number>(text, base);
}

// Calls `each(key, value)` for every "key: value" line.
template <class Each>
void for_each_field(std::string_view text, char separator, Each&& each) {
    base::for_each_line(text, [&](std::string_view line) {
        const auto colon = line.find(separator);
        if (colon != std::string_view::npos) {
            each(base::trim_ascii_space(line.substr(0, colon)), base::trim_ascii_space(line.substr(colon + 1)));
        }
    });
}

std::optional<std::uint64_t> card_number(std::string_view name) {
    if (!name.starts_with("card")) {
        return std::nullopt;
    }
    return read_number<std::uint64_t>(name.substr(4));
}

struct Adapter {
    std::string slot;
    std::string driver;
    std::string device_path;
    std::uint16_t vendor = 0;
    std::uint16_t device = 0;
};

std::vector<Adapter> read_adapters(const std::string& root) {
    const std::string drm = root + "/sys/class/drm";
    std::vector<std::pair<std::uint64_t, std::string>> cards;
    for (auto& name : linux_files::folder_entries(drm)) {
        if (const auto number = card_number(name)) {
            cards.emplace_back(*number, std::move(name));
        }
    }
    std::sort(cards.begin(), cards.end());

    std::vector<Adapter> adapters;
    for (const auto& [number, name] : cards) {
        Adapter adapter;
        adapter.device_path = drm + "/" + name + "/device";
        // Reading a sleeping device's figures would wake it at every sample.
        if (linux_files::read_line(adapter.device_path + "/power/runtime_status").value_or("") == "suspended") {
            continue;
        }
        const auto uevent = linux_files::read_text(adapter.device_path + "/uevent");
        if (!uevent) {
            continue;
        }
        for_each_field(*uevent, '=', [&](std::string_view key, std::string_view value) {
            if (key == "PCI_SLOT_NAME") {
                adapter.slot = value;
            } else if (key == "DRIVER") {
                adapter.driver = value;
            } else if (key == "PCI_ID") {
                const auto colon = value.find(':');
                if (colon != std::string_view::npos) {
                    adapter.vendor = read_number<std::uint16_t>(value.substr(0, colon), 16).value_or(0);
                    adapter.device = read_number<std::uint16_t>(value.substr(colon + 1), 16).value_or(0);
                }
            }
        });
        // NVIDIA's own driver reports no engine times; its cards come from nvidia-smi.
        if (adapter.slot.empty() || adapter.driver == "nvidia") {
            continue;
        }
        const bool listed = std::any_of(adapters.begin(), adapters.end(),
                                        [&](const Adapter& other) { return other.slot == adapter.slot; });
        if (!listed) {
            adapters.push_back(std::move(adapter));
        }
    }
    return adapters;
}

std::string instance_name(std::string_view slot) {
    std::string name = "luid_";
    name += slot;
    name += "_phys_0";
    return name;
}

// Engine rows are read by their "_luid_" part; a row without a process prefix counts for the
// adapter alone.
std::string engine_name(std::string_view prefix, std::string_view slot, std::string_view word) {
    std::string name(prefix);
    name += "_" + instance_name(slot) + "_eng_0_engtype_";
    name += word;
    return name;
}

}  // namespace

std::string gpu_engine_word(std::string_view drm_engine) {
    static const std::map<std::string_view, std::string_view> words = {
        {"gfx", "3D"},          {"render", "3D"},         {"copy", "Copy"},
        {"dma", "Copy"},        {"video", "VideoDecode"}, {"dec", "VideoDecode"},
        {"vcn", "VideoDecode"}, {"enc", "VideoEncode"},   {"video-enhance", "VideoProcessing"},
        {"compute", "Compute"},
    };
    const auto found = words.find(drm_engine);
    return std::string(found == words.end() ? drm_engine : found->second);
}

std::optional<std::string> pci_device_name(std::string_view pci_ids, std::uint16_t vendor, std::uint16_t device) {
    bool in_vendor = false;
    std::optional<std::string> name;
    base::for_each_line(pci_ids, [&](std::string_view line) {
        if (line.empty() || line.front() == '#') {
            return true;
        }
        if (line.front() != '\t') {
            // The vendor's devices end where the next vendor begins.
            const bool was_in_vendor = in_vendor;
            in_vendor = line.size() > 4 && read_number<std::uint16_t>(line.substr(0, 4), 16) == vendor;
            return !was_in_vendor;
        }
        if (in_vendor && line.size() > 5 && line[1] != '\t' &&
            read_number<std::uint16_t>(line.substr(1, 4), 16) == device) {
            name = std::string(base::trim_ascii_space(line.substr(5)));
            return false;
        }
        return true;
    });
    return name;
}

std::optional<DrmClientInfo> parse_drm_fdinfo(std::string_view text) {
    DrmClientInfo client;
    for_each_field(text, ':', [&](std::string_view key, std::string_view value) {
        if (key == "drm-pdev") {
            client.pdev = value;
        } else if (key == "drm-client-id") {
            client.client_id = value;
        } else if (key.starts_with(kCapacityPrefix)) {
            if (const auto capacity = read_number<std::uint64_t>(value); capacity && *capacity > 0) {
                client.engines[std::string(key.substr(kCapacityPrefix.size()))].capacity = *capacity;
            }
        } else if (key.starts_with(kEnginePrefix) && value.ends_with(" ns")) {
            if (const auto ns = read_number<std::uint64_t>(value.substr(0, value.size() - 3))) {
                client.engines[std::string(key.substr(kEnginePrefix.size()))].ns = *ns;
            }
        }
    });
    if (client.pdev.empty() || client.client_id.empty()) {
        return std::nullopt;
    }
    return client;
}

DrmCounters::DrmCounters(std::string root, std::string pci_ids_path)
    : root_(std::move(root)), pci_ids_path_(std::move(pci_ids_path)) {}

std::optional<std::string> DrmCounters::device_name(std::uint16_t vendor, std::uint16_t device) {
    const std::uint32_t key = static_cast<std::uint32_t>(vendor) << 16 | device;
    const auto known = names_.find(key);
    if (known != names_.end()) {
        return known->second;
    }
    const auto database = linux_files::read_text(pci_ids_path_);
    auto name = database ? pci_device_name(*database, vendor, device) : std::nullopt;
    names_.emplace(key, name);
    return name;
}

std::map<DrmCounters::ClientKey, DrmCounters::ClientReading> DrmCounters::read_clients() const {
    std::map<ClientKey, ClientReading> clients;
    for (const std::uint32_t pid : list_process_ids(root_)) {
        const std::string process = root_ + "/proc/" + std::to_string(pid);
        // Only descriptors that lead to a DRM node are read further, so a process with many
        // open files costs one readlink per descriptor.
        const base::UniqueFd fd_dir(::open((process + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd_dir.get() < 0) {
            continue;
        }
        for (const auto& fd : linux_files::folder_entries(process + "/fd")) {
            char target[64];
            const ssize_t length = ::readlinkat(fd_dir.get(), fd.c_str(), target, sizeof target);
            if (length <= 0 ||
                !std::string_view(target, static_cast<std::size_t>(length)).starts_with(kDriNodePrefix)) {
                continue;
            }
            const auto info = linux_files::read_text(process + "/fdinfo/" + fd);
            if (!info) {
                continue;
            }
            // Descriptors that share a client carry the same totals; the first one counts.
            if (auto client = parse_drm_fdinfo(*info)) {
                clients.try_emplace(ClientKey{std::move(client->pdev), std::move(client->client_id)},
                                    ClientReading{pid, std::move(client->engines)});
            }
        }
    }
    return clients;
}

nlohmann::ordered_json DrmCounters::sample(std::uint64_t now_ns) {
    const auto adapters = read_adapters(root_);
    // Without an adapter there are no clients to find, and walking every process's
    // descriptors would be the sampler's whole cost.
    auto clients = adapters.empty() ? std::map<ClientKey, ClientReading>{} : read_clients();
    const std::uint64_t elapsed = previous_ns_ != 0 && now_ns > previous_ns_ ? now_ns - previous_ns_ : 0;

    auto engines = nlohmann::ordered_json::array();
    auto memory = nlohmann::ordered_json::array();
    auto controllers = nlohmann::ordered_json::array();
    for (const auto& adapter : adapters) {
        const std::string instance = instance_name(adapter.slot);

        // Every adapter gets rows of its own first, so it is listed even without clients and
        // the adapters keep the cards' order.
        std::set<std::string> words;
        for (const auto& [key, reading] : clients) {
            if (key.first == adapter.slot) {
                for (const auto& [engine, time] : reading.engines) {
                    words.insert(gpu_engine_word(engine));
                }
            }
        }
        if (words.empty()) {
            words.insert("3D");
        }
        for (const auto& word : words) {
            engines.push_back({{"Name", engine_name("adapter", adapter.slot, word)}, {"UtilizationPercentage", 0.0}});
        }

        for (const auto& [key, reading] : clients) {
            if (key.first != adapter.slot) {
                continue;
            }
            const auto before = previous_.find(key);
            for (const auto& [engine, time] : reading.engines) {
                double percent = 0;
                if (before != previous_.end() && elapsed > 0) {
                    const auto earlier = before->second.engines.find(engine);
                    if (earlier != before->second.engines.end() && time.ns >= earlier->second.ns) {
                        percent = static_cast<double>(time.ns - earlier->second.ns) / static_cast<double>(elapsed) /
                                  static_cast<double>(time.capacity) * 100.0;
                    }
                }
                engines.push_back(
                    {{"Name", engine_name("pid_" + std::to_string(reading.pid), adapter.slot, gpu_engine_word(engine))},
                     {"UtilizationPercentage", percent}});
            }
        }

        const auto vram_used = linux_files::read_integer(adapter.device_path + "/mem_info_vram_used");
        const auto gtt_used = linux_files::read_integer(adapter.device_path + "/mem_info_gtt_used");
        if (vram_used || gtt_used) {
            memory.push_back(
                {{"Name", instance}, {"DedicatedUsage", vram_used.value_or(0)}, {"SharedUsage", gtt_used.value_or(0)}});
        }

        std::string driver = adapter.driver;
        if (const auto version = linux_files::read_line(root_ + "/sys/module/" + adapter.driver + "/version")) {
            driver += " " + std::string(base::trim_ascii_space(*version));
        }
        nlohmann::ordered_json controller;
        const auto name = device_name(adapter.vendor, adapter.device);
        controller["Name"] = name ? nlohmann::ordered_json(*name) : nlohmann::ordered_json(nullptr);
        controller["DriverVersion"] = adapter.driver.empty() ? nlohmann::ordered_json(nullptr)
                                                             : nlohmann::ordered_json(driver);
        controller["DriverDate"] = nullptr;
        const auto vram_total = linux_files::read_integer(adapter.device_path + "/mem_info_vram_total");
        controller["AdapterRAM"] = vram_total ? nlohmann::ordered_json(*vram_total) : nlohmann::ordered_json(nullptr);
        controller["PNPDeviceID"] = adapter.slot;
        controllers.push_back(std::move(controller));
    }

    previous_ = std::move(clients);
    previous_ns_ = now_ns;
    return {{"e", std::move(engines)}, {"m", std::move(memory)}, {"v", std::move(controllers)}};
}

}  // namespace platform
