#include "framework/call_router.hpp"

namespace framework {
namespace {

constexpr std::string_view kUnregisteredPlugin = "tray";

void route_plugin(CommandCall& call, const PluginHandler& plugins) {
    // The handler may move the call away, so the parts point into a copy of its name.
    const std::string key = call.name;
    const std::string_view rest = std::string_view(key).substr(kPluginKeyPrefix.size());
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos) {
        call.resolver.reject(not_found_text(call.name));
        return;
    }
    const std::string_view plugin = rest.substr(0, bar);
    if (plugin == kUnregisteredPlugin) {
        call.resolver.reject("plugin " + std::string(plugin) + " not found");
        return;
    }
    answer_guarded(key, call.resolver, [&] { plugins(call, plugin, rest.substr(bar + 1)); });
}

}  // namespace

std::string not_found_text(std::string_view name) {
    return "Command " + std::string(name) + " not found";
}

void route_call(CommandCall call, const CommandRoad& road) {
    if (auto refusal = road.access(call.name, call.caller)) {
        call.resolver.reject(std::move(*refusal));
        return;
    }
    if (call.name.starts_with(kPluginKeyPrefix)) {
        route_plugin(call, road.plugins);
        return;
    }
    if (!road.dispatcher(call)) {
        call.resolver.reject(not_found_text(call.name));
    }
}

}  // namespace framework
