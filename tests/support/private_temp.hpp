#pragma once

#include "support/temp_folder.hpp"

#include <unistd.h>
#include <cstdlib>
#include <string>

namespace test_support {

// Points TMPDIR at a folder of this test run before anything asks for the temporary folder
// (GLib reads it once), so the download folders of one test never meet another's.
inline const std::string& private_temp() {
    // Removed at exit by the test process only: a forked child that exits leaves it alone.
    static const TempFolder* const folder = [] {
        auto* made = new TempFolder("quarn-test");
        ::setenv("TMPDIR", made->root().c_str(), 1);
        static const pid_t owner = ::getpid();
        std::atexit([] {
            if (::getpid() == owner) {
                delete folder;
            }
        });
        return made;
    }();
    return folder->root();
}

}  // namespace test_support
