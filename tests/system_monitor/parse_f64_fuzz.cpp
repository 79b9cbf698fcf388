#include "system_monitor/parse_f64.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// A text that reads as a number must read the same with blanks around it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto value = sysmon::parse_f64(text);
    if (value) {
        const std::string padded = " " + std::string(text) + "\t";
        const auto again = sysmon::parse_f64(padded);
        if (!again || (std::isnan(*value) != std::isnan(*again)) || (!std::isnan(*value) && *value != *again)) {
            std::abort();
        }
    }
    return 0;
}
