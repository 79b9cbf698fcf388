#include "base/json_text.hpp"
#include "system_monitor/script_json.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Script output is whatever a program printed: reading it must answer a value, never throw.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto document = sysmon::parse_script_json(text);
    for (const char* key : {"Name", "services", ""}) {
        for (const auto& row : sysmon::json_as_array(document, key)) {
            (void)base::to_json_text(row);
        }
    }
    (void)base::to_json_text(document);
    return 0;
}
