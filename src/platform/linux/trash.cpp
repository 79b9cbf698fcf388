#include "platform/trash.hpp"

#include "base/os_error.hpp"
#include "base/utf8.hpp"

#include <gio/gio.h>
#include <locale.h>

namespace platform {
namespace {

// GIO's messages come through gettext, which follows the thread's locale: in C they stay the
// English texts that every other error of the program has, whatever locale GTK set at start.
class CMessagesOnThisThread {
public:
    CMessagesOnThisThread() : previous_(uselocale(base::c_locale())) {}
    CMessagesOnThisThread(const CMessagesOnThisThread&) = delete;
    CMessagesOnThisThread& operator=(const CMessagesOnThisThread&) = delete;
    ~CMessagesOnThisThread() { uselocale(previous_); }

private:
    locale_t previous_;
};

}  // namespace

std::expected<void, ChangeFailure> move_to_trash(const std::vector<std::string>& paths) {
    const CMessagesOnThisThread english;
    for (const auto& path : paths) {
        GFile* file = g_file_new_for_path(path.c_str());
        GError* error = nullptr;
        const bool trashed = g_file_trash(file, nullptr, &error) != FALSE;
        g_object_unref(file);
        if (!trashed) {
            ChangeFailure failure{std::string(kTrashErrorPrefix)};
            failure.text += error != nullptr ? base::lossy_utf8(error->message) : "unknown error";
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
                failure.reason = std::make_error_code(std::errc::not_supported);
            }
            g_clear_error(&error);
            return std::unexpected(std::move(failure));
        }
    }
    return {};
}

}  // namespace platform
