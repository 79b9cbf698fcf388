#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sysmon {

// A PCI address in one spelling: nvidia-smi writes "00000000:01:00.0" where the kernel writes
// "0000:01:00.0". Nothing when the text is not an address.
std::optional<std::string> pci_address(std::string_view text);

// Adds the GPU counters document of one sample (the counters script's output; a document that
// is not an object changes nothing) to the sample's GPU list and process map: a
// record for each adapter that nvidia-smi does not know, the engines and shared memory of each
// NVIDIA adapter that it does, and the GPU figure of each process that the counters name.
// Adapters are matched with their controller and their NVIDIA record by PCI address, so two
// cards of one model stay two cards.
void merge_gpu_counters(const nlohmann::json& document, std::uint64_t total_memory, nlohmann::json& gpus,
                        nlohmann::json& procs);

}  // namespace sysmon
