#pragma once

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

// Points TMPDIR at a folder of this test run before anything asks for the temporary folder
// (GLib reads it once), so the download folders of one test never meet another's.
inline const std::string& private_temp() {
    static const std::string folder = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "quarn-test-XXXXXX";
        std::string made = ::mkdtemp(pattern.data());
        ::setenv("TMPDIR", made.c_str(), 1);
        // A forked child that exits leaves the folder to the test process.
        static const pid_t owner = ::getpid();
        std::atexit([] {
            if (::getpid() == owner) {
                std::filesystem::remove_all(std::getenv("TMPDIR"));
            }
        });
        return made;
    }();
    return folder;
}

}  // namespace test_support
