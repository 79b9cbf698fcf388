#include "platform/linux/drm_counters.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The same text as a descriptor's fdinfo and as a pci.ids database; the first four bytes also
// pick the vendor and device looked up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto client = platform::parse_drm_fdinfo(text)) {
        for (const auto& [engine, time] : client->engines) {
            (void)platform::gpu_engine_word(engine);
            (void)time;
        }
    }
    if (size >= 4) {
        const auto vendor = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
        const auto device = static_cast<std::uint16_t>(data[2] << 8 | data[3]);
        (void)platform::pci_device_name(text, vendor, device);
    }
    return 0;
}
