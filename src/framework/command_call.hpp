#pragma once

#include "framework/resolver.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace framework {

class App;

// A call's arguments: normally a JSON object of named values, or raw bytes.
using Payload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Who made the call, as the bridge decided it natively.
struct Caller {
    std::string window_label;
    std::string webview_label;
    // The address of the web view's last committed load.
    std::string page_url;
    // The page is on the program's own asset scheme and host.
    bool local = false;
};

// One page call on its way to the command that answers it. Whoever holds it owns the answer.
struct CommandCall {
    std::string name;
    Payload payload;
    Caller caller;
    App* app = nullptr;
    Resolver resolver;
};

}  // namespace framework
