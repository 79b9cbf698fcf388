#include "signout_marker.hpp"

#include "base/ascii.hpp"
#include "signin_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace shared_signin {
namespace {

constexpr const char* kMarkerName = "signed-out-at";
// Far more than any decimal i64 with white space around it.
constexpr std::size_t kMarkerReadCap = 256;

}  // namespace

std::optional<std::int64_t> parse_marker(std::string_view text) {
    text = base::trim_ascii_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Read the magnitude as unsigned so that the smallest i64 still parses.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max + 1) {
            return std::nullopt;
        }
        return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > max) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::int64_t read_signed_out_at(const std::string& dir) {
    auto folder = open_signin_dir(dir, false);
    if (!folder) {
        return 0;
    }
    base::UniqueFd file(::openat(folder->get(), kMarkerName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    char buffer[kMarkerReadCap];
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0 || static_cast<std::size_t>(got) == sizeof buffer) {
        return 0;
    }
    return parse_marker(std::string_view(buffer, static_cast<std::size_t>(got))).value_or(0);
}

std::int64_t mark_signed_out(const std::string& dir) {
    const std::int64_t previous = read_signed_out_at(dir);
    const std::int64_t next = std::max(now_ms(),
                                       previous == std::numeric_limits<std::int64_t>::max() ? previous : previous + 1);
    auto folder = open_signin_dir(dir, true);
    if (!folder) {
        return next;
    }
    const std::string temporary = std::string(kMarkerName) + "." + std::to_string(::getpid()) + ".tmp";
    (void)::unlinkat(folder->get(), temporary.c_str(), 0);
    base::UniqueFd file(
        ::openat(folder->get(), temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        return next;
    }
    const std::string text = std::to_string(next);
    const bool written = ::write(file.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    file.reset();
    if (!written || ::renameat(folder->get(), temporary.c_str(), folder->get(), kMarkerName) != 0) {
        (void)::unlinkat(folder->get(), temporary.c_str(), 0);
    }
    return next;
}

}  // namespace shared_signin
