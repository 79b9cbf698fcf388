#pragma once

#include "support/temp_folder.hpp"

#include <filesystem>
#include <string>

namespace test_support {

// A private copy of a fixture tree under tests/fixtures that a test may change between two readings.
class FixtureTree : public TempFolder {
public:
    explicit FixtureTree(const std::string& name) : TempFolder("tl-fixture") {
        std::filesystem::copy(std::string(TL_SOURCE_DIR "/tests/fixtures/") + name, root(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    }
};

// A /proc/<pid>/stat line with the figures that the tests vary.
inline std::string stat_line(unsigned pid, const std::string& name, char state, unsigned ppid,
                             unsigned long long cpu_ticks, unsigned long long start_ticks) {
    return std::to_string(pid) + " (" + name + ") " + state + " " + std::to_string(ppid) +
           " 1 1 0 -1 4194304 0 0 0 0 " + std::to_string(cpu_ticks) + " 0 0 0 20 0 1 0 " + std::to_string(start_ticks) +
           " 4096 2 18446744073709551615 1 1 0\n";
}

inline std::string io_text(unsigned long long read, unsigned long long written) {
    return "rchar: 0\nwchar: 0\nread_bytes: " + std::to_string(read) + "\nwrite_bytes: " + std::to_string(written) +
           "\n";
}

}  // namespace test_support
