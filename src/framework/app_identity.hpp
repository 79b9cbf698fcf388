#pragma once

#include <string>

namespace framework {

// What the framework's own "app" commands answer about the program.
struct AppIdentity {
    std::string name;
    std::string version;
    std::string identifier;
};

}  // namespace framework
