#include "base/json_text.hpp"
#include "system_monitor/gpu_nvidia.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The same text as nvidia-smi's query output and as its pmon output: each parser must answer
// records that can be written, never throw or read past the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)base::to_json_text(sysmon::nvidia_records(text));
    auto procs = nlohmann::json::object();
    sysmon::add_pmon_figures(text, procs);
    sysmon::add_pmon_figures(text, procs);
    (void)base::to_json_text(procs);
    (void)sysmon::parse_process_id(text);
    return 0;
}
