#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "quarn/installed_programs.hpp"
#include "quarn/installer_name.hpp"

// The page's file names and the installed-programs script's output, both from outside.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto name = quarn::check_installer_name(input)) {
        if (name->empty() || name->size() > 128 || name->front() == '.' || name->back() == '.' ||
            name->find_first_of("/\\") != std::string::npos) {
            std::abort();
        }
    }
    if (!quarn::parse_installed_programs(input).is_array()) {
        std::abort();
    }
    return 0;
}
