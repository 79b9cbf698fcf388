#include "signin_dir.hpp"

#include "base/os_error.hpp"
#include "base/utf8.hpp"
#include "platform/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace shared_signin {
namespace {

std::string_view env_text(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string temporary_folder() {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}

}  // namespace

std::string home_hash(std::string_view bytes) {
    std::uint32_t hash = 0x84222325U;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x1B3U;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    return digits;
}

std::string signin_dir() {
    if (const auto chosen = env_text("TOLVI_SIGNIN_DIR"); !chosen.empty()) {
        return std::string(chosen);
    }
    const auto runtime = env_text("XDG_RUNTIME_DIR");
    const std::filesystem::path base = runtime.empty() ? std::filesystem::path(temporary_folder())
                                                       : std::filesystem::path(std::string(runtime));
    // A HOME that is not UTF-8 hashes as if it were unset.
    const auto home = env_text("HOME");
    const std::string_view hashed = base::is_valid_utf8(home) ? home : std::string_view();
    return (base / ("tolvi-signin-" + home_hash(hashed))).string();
}

std::int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec < 0) {
        return 0;
    }
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::expected<base::UniqueFd, std::string> open_signin_dir(const std::string& dir, bool create) {
    if (create) {
        const std::filesystem::path path(dir);
        std::error_code error;
        if (path.has_parent_path() && path.parent_path() != path) {
            std::filesystem::create_directories(path.parent_path(), error);
            if (error) {
                return std::unexpected(base::os_error_text(error.value()));
            }
        }
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::unexpected(base::os_error_text(errno));
        }
    }
    base::UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::unexpected(base::os_error_text(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return std::unexpected(base::os_error_text(errno));
    }
    if (!platform::is_own_private_folder(info)) {
        return std::unexpected(std::string("the sign-in folder is not a private folder of this user"));
    }
    return fd;
}

}  // namespace shared_signin
