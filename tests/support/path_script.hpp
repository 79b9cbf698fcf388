#pragma once

#include "support/temp_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_support {

// A recorded stand-in program: a shell script of the given name in a private folder put at the
// front of PATH for the life of the object.
class PathScript {
public:
    PathScript(const std::string& name, const std::string& body) : folder_("tl-path") {
        add(name, body);
        const char* path = std::getenv("PATH");
        old_path_ = path != nullptr ? path : "";
        ::setenv("PATH", (folder_.root() + ":" + old_path_).c_str(), 1);
    }
    PathScript(const PathScript&) = delete;
    PathScript& operator=(const PathScript&) = delete;
    ~PathScript() { ::setenv("PATH", old_path_.c_str(), 1); }

    void add(const std::string& name, const std::string& body) const {
        folder_.write(name, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(folder_.path(name), std::filesystem::perms::owner_all);
    }

    // A plain file beside the scripts, such as the output that a script prints.
    void write(const std::string& name, const std::string& text) const { folder_.write(name, text); }

    // The folder, where a script may log its arguments.
    const std::string& folder() const { return folder_.root(); }

    std::string read(const std::string& name) const { return folder_.read(name); }

private:
    TempFolder folder_;
    std::string old_path_;
};

}  // namespace test_support
