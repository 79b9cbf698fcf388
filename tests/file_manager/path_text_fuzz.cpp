#include "file_manager/path_text.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// Pages send any path text: each rule must answer for it. The first byte splits the input into
// two paths for the rules that take two.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    const std::string_view first = text.substr(0, split);
    const std::string_view second = text.substr(split);
    // A path that ends in a name as written has a last component.
    if (fm::ends_in_a_name(text) && !fm::last_component(text)) {
        std::abort();
    }
    (void)fm::parent_path(text);
    (void)fm::replace_last_component(first, second);
    (void)fm::split_name(text);
    (void)fm::lies_in(first, second);
    return 0;
}
