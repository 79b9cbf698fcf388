#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "remote/engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const nlohmann::json info = remote::engine_info(input);
    if (!info.is_object() || info["installed"] != true) {
        std::abort();
    }
    static_cast<void>(remote::is_acceptable_password(input));
    return 0;
}
