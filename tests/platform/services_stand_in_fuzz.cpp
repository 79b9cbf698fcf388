#include "platform/linux/services_stand_in.hpp"

#include "base/json_text.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// systemctl's two JSON outputs, split at the first NUL: whatever they hold, the
// services list is an array of records that writes as JSON.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string_view units = input.substr(0, cut);
    const std::string_view unit_files = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
    const nlohmann::ordered_json services = platform::services_from_systemctl(units, unit_files);
    if (!services.is_array()) {
        std::abort();
    }
    for (const auto& service : services) {
        if (!service.is_object()) {
            std::abort();
        }
    }
    if (nlohmann::json::parse(base::to_json_text(services), nullptr, false).is_discarded()) {
        std::abort();
    }
    return 0;
}
