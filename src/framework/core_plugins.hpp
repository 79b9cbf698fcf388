#pragma once

#include "framework/app_identity.hpp"
#include "framework/call_router.hpp"

#include <string>
#include <string_view>

namespace framework {

std::string not_available_text(std::string_view key);

// The framework plugin commands this shell serves without windows: event
// listening and the application's name, version and identifier. Every other
// admitted key is answered as not available.
PluginHandler core_plugins(AppIdentity identity);

}  // namespace framework
