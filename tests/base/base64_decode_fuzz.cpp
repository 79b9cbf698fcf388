#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/base64_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto decoded = base::decode_base64(input);
    if (decoded && decoded->size() > size / 4 * 3 + 3) {
        std::abort();
    }
    return 0;
}
