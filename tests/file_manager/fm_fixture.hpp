#pragma once

#include "support/fifo_feeder.hpp"
#include "support/temp_folder.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

// A build whose panel address names the file-manager app.
inline constexpr std::string_view kFileManagerPanel = "https://h/app/file-manager";

// Where the home trash keeps an item, or its record with the suffix ".trashinfo" under "info".
inline std::string trash_path(const std::string& part, const std::string& name) {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = data != nullptr ? data : std::string(home != nullptr ? home : "") + "/.local/share";
    return base + "/Trash/" + part + "/" + name;
}

// Empties the trash of one item that a test sent there.
inline void remove_from_trash(const std::string& name) {
    std::filesystem::remove_all(trash_path("files", name));
    std::filesystem::remove(trash_path("info", name + ".trashinfo"));
}

inline constexpr uid_t kNobody = 65534;

// Gives a tree to the user nobody, who runs the checks of as_nobody. Without root, the tree stays
// the caller's, who then runs those checks as itself.
inline void give_to_nobody(const std::string& top) {
    if (::geteuid() != 0) {
        return;
    }
    EXPECT_EQ(::lchown(top.c_str(), kNobody, kNobody), 0) << top;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
}

// Runs check in a child process as the user nobody and hands back the text it answers; nothing
// when this process cannot drop to that user. As root a permission test would prove nothing, since
// root reads every folder whatever its mode.
template <class Check>
std::optional<std::string> as_nobody(Check check) {
    if (::geteuid() != 0) {
        return check();
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(1);
        }
        const std::string text = check();
        const bool written = ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

// A tmpfs mounted at a folder for the test's scope (or a bind mount, through bind): another file system, and one whose
// trash the desktop refuses as a system mount. It lives in a mount namespace of this process's own, so nothing outside
// sees it and it goes when the process ends. Not mounted where this process may not mount (mounted() is false).
class Tmpfs {
public:
    explicit Tmpfs(const std::string& folder, const std::string& size = "16m")
        : Tmpfs(folder, "tl-fm-test", "tmpfs", 0, "size=" + size + ",mode=0755") {}
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    ~Tmpfs() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }

    // The folder source seen again at folder, on the same file system.
    static std::unique_ptr<Tmpfs> bind(const std::string& source, const std::string& folder) {
        return std::unique_ptr<Tmpfs>(new Tmpfs(folder, source.c_str(), nullptr, MS_BIND, {}));
    }

    bool mounted() const { return mounted_; }

private:
    Tmpfs(const std::string& folder, const char* source, const char* type, unsigned long flags,
          const std::string& options)
        : folder_(folder) {
        static const bool own_namespace = ::unshare(CLONE_NEWNS) == 0 &&
                                          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        std::filesystem::create_directories(folder);
        mounted_ = own_namespace &&
                   ::mount(source, folder.c_str(), type, flags, options.empty() ? nullptr : options.c_str()) == 0;
    }

    std::string folder_;
    bool mounted_ = false;
};

// Real files in a private folder. CTest points HOME, XDG_DATA_HOME and TMPDIR at one folder on
// the build's disk, so the folder lies on the home device and the trash takes its items.
class FileTree : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return tree_.path(relative); }
    const std::string& root() const { return tree_.root(); }

    std::string write(const std::string& relative, const std::string& text = {}) const {
        tree_.write(relative, text);
        return path(relative);
    }
    std::string folder(const std::string& relative) const {
        std::filesystem::create_directories(path(relative));
        return path(relative);
    }
    std::string link(const std::string& relative, const std::string& target) const {
        tree_.link(relative, target);
        return path(relative);
    }
    // A FIFO that feeds a reader who waits on it after a second, so a fault ends the wait.
    std::unique_ptr<test_support::FifoFeeder> fifo(const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        return std::make_unique<test_support::FifoFeeder>(path(relative), "fed");
    }
    // A file of the given size that takes no room on the disk.
    std::string sparse(const std::string& relative, off_t size) const {
        const std::string file = write(relative);
        EXPECT_EQ(::truncate(file.c_str(), size), 0);
        return file;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& relative) const {
        struct stat info {};
        return ::lstat(path(relative).c_str(), &info) == 0;
    }

private:
    test_support::TempFolder tree_{"tl-fm"};
};
