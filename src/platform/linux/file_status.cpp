#include "platform/file_status.hpp"

#include "base/nul_text.hpp"
#include "platform/files.hpp"

#include <string>

namespace platform {
namespace {

[[nodiscard]] std::expected<FileMetadata, std::string> status_of(std::string_view path) {
    if (base::contains_nul(path)) {
        return std::unexpected(std::string(base::kNulInTextRefusal));
    }
    return target_metadata(std::string(path));
}

}  // namespace

bool path_exists(std::string_view path) {
    return status_of(path).has_value();
}

bool is_folder(std::string_view path) {
    const auto status = status_of(path);
    return status && status->folder;
}

}  // namespace platform
