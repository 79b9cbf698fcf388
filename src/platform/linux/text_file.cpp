/*
 * Reads and writes small files with plain system calls and reports failure through an empty answer
 * or false, with errno as the cause for the basic calls. read_text, read_line and read_integer
 * build on read_text_at, which checks the kind of file and a size limit. pread_whole and read_into
 * skip those checks and reuse the caller's buffer, which suits files that are read again and
 * again.
 */
#include "platform/linux/text_file.hpp"

#include "base/unique_fd.hpp"
#include "base/whole_number.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>

namespace platform::linux_files {
namespace {

std::optional<std::string> fail_with(int error) {
    errno = error;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> read_text(const std::string& path, std::size_t limit) {
    return read_text_at(AT_FDCWD, path.c_str(), limit);
}

std::optional<std::string> read_text_at(int dir_fd, const char* name, std::size_t limit, int open_flags) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; regular files ignore it.
    const base::UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | open_flags));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat info {};
    // Checks the opened descriptor rather than the path, so the answer holds for the very file
    // that is read below.
    if (::fstat(fd.get(), &info) != 0) {
        return fail_with(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return fail_with(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail_with(errno);
        }
        if (n == 0) {
            break;
        }
        // Tested before appending, so the text never grows past limit; a file of exactly limit
        // bytes still passes.
        if (text.size() + static_cast<std::size_t>(n) > limit) {
            return fail_with(EFBIG);
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take only part of the bytes, so the loop goes on with the remainder.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The answer points into buffer and holds only until the buffer is changed or reused. The buffer
// keeps its grown size for the next call.
std::optional<std::string_view> pread_whole(int fd, std::string& buffer) {
    if (buffer.size() < 4096) {
        buffer.resize(4096);
    }
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        // Only a read that leaves room proves the end was reached. A file of 4096 bytes fills the
        // first buffer, so it is read again with 8192 before it is accepted.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            return std::string_view(buffer.data(), static_cast<std::size_t>(n));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string_view> read_into(int dir_fd, const char* name, std::string& buffer) {
    const base::UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    // A close that succeeds leaves errno as the read set it.
    return pread_whole(fd.get(), buffer);
}

// A file without a line end is answered whole, and an empty file gives an empty string, not a
// failure.
std::optional<std::string> read_line(const std::string& path) {
    auto text = read_text(path);
    if (!text) {
        return std::nullopt;
    }
    const auto end = text->find('\n');
    if (end != std::string::npos) {
        text->resize(end);
    }
    return text;
}

std::optional<long long> read_integer(const std::string& path) {
    const auto line = read_line(path);
    if (!line) {
        return std::nullopt;
    }
    std::string_view digits = *line;
    // Only blanks and tabs at the end are dropped before the rest is read as one number.
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) {
        digits.remove_suffix(1);
    }
    return base::whole_number<long long>(digits);
}

std::vector<std::string> folder_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        // The name lies in storage that the next readdir may overwrite, so the list takes a copy.
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

}  // namespace platform::linux_files
