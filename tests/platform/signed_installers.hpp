#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_tree.hpp"

// Installers made for one test run by make_installers.py: signed.exe (under test-ca.pem),
// foreign.exe (under a CA nobody trusts), tampered.exe and unsigned.exe.
class SignedInstallers {
public:
    SignedInstallers() {
        const std::string command = "python3 " TL_SOURCE_DIR "/tests/platform/make_installers.py " + tree_.root();
        made_ = std::system(command.c_str()) == 0;
    }

    bool made() const { return made_; }
    std::string path(const std::string& name) const { return tree_.path(name); }
    std::string test_ca() const { return tree_.path("test-ca.pem"); }

private:
    TempTree tree_;
    bool made_ = false;
};
