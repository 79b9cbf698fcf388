#include "platform/places.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

// user-dirs.dirs and mountinfo come from outside the program; each parser must answer, never crash
// or read past the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)platform::parse_user_dirs(text, "/home/u");
    (void)platform::user_mount_points(text);
    return 0;
}
