/*
 * Copies a folder of tests/fixtures to a temporary place, so that a test can rewrite, delete or
 * relink files between two readings while the original stays as it is. The copy lives as long as
 * the object. The two functions below the class build the text of process files that a test can
 * write into such a tree.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A private copy of a fixture tree that a test may change between two readings.
class FixtureTree {
public:
    explicit FixtureTree(const std::string& name) {
        std::string pattern = std::filesystem::temp_directory_path() / "sysmon-fixture-XXXXXX";
        root_ = ::mkdtemp(pattern.data());
        // copy_symlinks copies a link as a link and not as the file behind it, so the links of a
        // fixture are still links in the copy.
        std::filesystem::copy(std::string(TL_SOURCE_DIR "/tests/fixtures/") + name, root_,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    }
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;
    ~FixtureTree() { std::filesystem::remove_all(root_); }

    const std::string& root() const { return root_; }

    void write(const std::string& path, const std::string& text) const {
        const std::filesystem::path file = root_ + "/" + path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    void remove(const std::string& path) const { std::filesystem::remove_all(root_ + "/" + path); }

    void link(const std::string& path, const std::string& target) const {
        const std::filesystem::path file = root_ + "/" + path;
        // The old entry has to go first, because create_symlink fails on a name that exists.
        std::filesystem::remove(file);
        std::filesystem::create_symlink(target, file);
    }

private:
    std::string root_;
};

// A /proc/<pid>/stat line with the figures that the tests vary.
inline std::string stat_line(unsigned pid, const std::string& name, char state, unsigned ppid,
                             unsigned long long cpu_ticks, unsigned long long start_ticks) {
    // All of cpu_ticks goes into the user time and the system time stays 0, so their sum is
    // cpu_ticks. The resident size is 2 pages, which makes 8192 bytes with the page size of 4096
    // that MachineFixture sets.
    return std::to_string(pid) + " (" + name + ") " + state + " " + std::to_string(ppid) +
           " 1 1 0 -1 4194304 0 0 0 0 " + std::to_string(cpu_ticks) + " 0 0 0 20 0 1 0 " +
           std::to_string(start_ticks) + " 4096 2 18446744073709551615 1 1 0\n";
}

// rchar and wchar stay 0, so a reader that took them for the storage counters would show 0 instead
// of the given figures.
inline std::string io_text(unsigned long long read, unsigned long long written) {
    return "rchar: 0\nwchar: 0\nread_bytes: " + std::to_string(read) + "\nwrite_bytes: " + std::to_string(written) + "\n";
}
