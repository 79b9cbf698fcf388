#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A private folder that a test fills with the files it reads.
class TempTree {
public:
    TempTree() {
        std::string pattern = std::filesystem::temp_directory_path() / "actions-tree-XXXXXX";
        root_ = ::mkdtemp(pattern.data());
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    ~TempTree() { std::filesystem::remove_all(root_); }

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    void link(const std::string& relative, const std::string& target) const {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::remove(file);
        std::filesystem::create_symlink(target, file);
    }

private:
    std::string root_;
};
