#pragma once

#include "framework/command_call.hpp"

#include <string>
#include <string_view>

namespace framework {

std::string not_available_text(std::string_view key);

// The framework plugin commands this shell serves without windows: event
// listening and the application's name, version and identifier. Every other
// admitted key is answered as not available.
void core_plugins(CommandCall& call, std::string_view plugin, std::string_view command);

}  // namespace framework
