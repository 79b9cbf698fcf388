#include "file_manager/free_name.hpp"

#include "file_manager/path_text.hpp"
#include "platform/files.hpp"

namespace fm {
namespace {

bool is_taken(const std::string& path) {
    return platform::target_metadata(path).has_value();
}

}  // namespace

std::string free_target_name(const std::string& path) {
    if (!is_taken(path)) {
        return path;
    }
    const auto parts = split_name(last_component(path).value_or(std::string_view()));
    const std::string extension = parts.extension ? "." + std::string(*parts.extension) : std::string();
    for (int n = 2; n <= 9999; ++n) {
        const std::string name = std::string(parts.stem) + " (" + std::to_string(n) + ")" + extension;
        std::string candidate = replace_last_component(path, name);
        if (!is_taken(candidate)) {
            return candidate;
        }
    }
    return path;
}

}  // namespace fm
