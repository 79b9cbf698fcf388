/*
 * Gives a test a folder of its own on disk, made in the constructor and deleted in the destructor.
 * File names passed to the methods are joined below that root, and writing a file or a link also
 * makes the parent folders it needs.
 */
#pragma once

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace test_support {

// A private folder under the temporary directory that a test fills with the
// files it reads; removed with everything in it when the owner goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "tl-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        // mkdtemp replaces the six X in place, so pattern holds the real name afterwards. A throw
        // here skips the destructor, and there is no folder yet to remove.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
        }
        root_ = std::move(pattern);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        std::filesystem::remove_all(root_, ignored);
    }

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void remove(const std::string& relative) const { std::filesystem::remove_all(path(relative)); }

    void link(const std::string& relative, const std::string& target) const {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        // create_symlink fails on a name that exists, so an earlier file or link goes first. The
        // target is stored as given and need not exist.
        std::filesystem::remove(file);
        std::filesystem::create_symlink(target, file);
    }

private:
    std::string root_;
};

}  // namespace test_support
