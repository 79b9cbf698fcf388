#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A recorded stand-in program: a shell script of the given name in a private folder put at the
// front of PATH for the life of the object.
class PathScript {
public:
    PathScript(const std::string& name, const std::string& body) {
        std::string pattern = std::filesystem::temp_directory_path() / "actions-path-XXXXXX";
        folder_ = ::mkdtemp(pattern.data());
        add(name, body);
        const char* path = std::getenv("PATH");
        old_path_ = path != nullptr ? path : "";
        ::setenv("PATH", (folder_ + ":" + old_path_).c_str(), 1);
    }
    PathScript(const PathScript&) = delete;
    PathScript& operator=(const PathScript&) = delete;
    ~PathScript() {
        ::setenv("PATH", old_path_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }

    void add(const std::string& name, const std::string& body) const {
        const std::string file = folder_ + "/" + name;
        std::ofstream(file, std::ios::trunc) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    // A plain file beside the scripts, such as the output that a script prints.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_ + "/" + name, std::ios::binary | std::ios::trunc) << text;
    }

    // The folder, where a script may log its arguments.
    const std::string& folder() const { return folder_; }

    std::string read(const std::string& name) const {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string folder_;
    std::string old_path_;
};
