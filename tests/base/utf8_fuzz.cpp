#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string decoded = base::lossy_utf8(input);
    if (!base::is_valid_utf8(decoded))
        std::abort();
    if (base::is_valid_utf8(input) != (decoded == input))
        std::abort();
    // What waits is at most one character's first three bytes, and what goes out ends no worse
    // than the whole would decode.
    const std::size_t ready = base::utf8_ready_length(input);
    if (ready > input.size() || input.size() - ready > 3)
        std::abort();
    if (ready < input.size() && !base::is_valid_utf8(input.substr(0, ready)))
        std::abort();
    return 0;
}
