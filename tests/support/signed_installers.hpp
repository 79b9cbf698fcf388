#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.hpp"

namespace test_support {

// Installers made for one test run by make_installers.py: signed.exe (under test-ca.pem),
// foreign.exe (under a CA nobody trusts), tampered.exe and unsigned.exe.
class SignedInstallers {
public:
    SignedInstallers() {
        const std::string command = "python3 " TL_SOURCE_DIR "/tests/support/make_installers.py " + tree_.root();
        made_ = std::system(command.c_str()) == 0;
    }

    bool made() const { return made_; }
    std::string path(const std::string& name) const { return tree_.path(name); }
    std::string test_ca() const { return tree_.path("test-ca.pem"); }

private:
    test_support::TempFolder tree_;
    bool made_ = false;
};

}  // namespace test_support
