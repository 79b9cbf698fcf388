#include "platform/trash.hpp"

#include "base/utf8.hpp"

#include <gio/gio.h>

namespace platform {

std::expected<void, std::string> move_to_trash(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        GFile* file = g_file_new_for_path(path.c_str());
        GError* error = nullptr;
        const bool trashed = g_file_trash(file, nullptr, &error) != FALSE;
        g_object_unref(file);
        if (!trashed) {
            std::string text(kTrashErrorPrefix);
            text += error != nullptr ? base::lossy_utf8(error->message) : "unknown error";
            g_clear_error(&error);
            return std::unexpected(std::move(text));
        }
    }
    return {};
}

}  // namespace platform
