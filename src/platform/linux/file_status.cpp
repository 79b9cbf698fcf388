#include "platform/file_status.hpp"

#include "base/nul_text.hpp"

#include <sys/stat.h>

#include <optional>
#include <string>

namespace platform {
namespace {

std::optional<struct stat> status_of(std::string_view path) {
    if (base::contains_nul(path)) {
        return std::nullopt;
    }
    struct stat info {};
    if (::stat(std::string(path).c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

}  // namespace

bool path_exists(std::string_view path) {
    return status_of(path).has_value();
}

bool is_folder(std::string_view path) {
    const auto info = status_of(path);
    return info && S_ISDIR(info->st_mode);
}

}  // namespace platform
