#include "framework/core_plugins.hpp"

#include "framework/app.hpp"
#include "framework/command_args.hpp"

#include <cstdint>

namespace framework {
namespace {

// The page interface script is the only sender of these calls, so a malformed
// one gets a plain refusal rather than a per-argument text.
std::string invalid_arguments_text(std::string_view key) { return std::string(key) + ": invalid arguments"; }

void event_listen(CommandCall& call) {
    CommandArgs args(call, invalid_arguments_text(call.name));
    const std::string event = args.text("event");
    const std::uint64_t handler = args.u64("handler");
    args.answer([&] { return Answer(call.app->events().listen(call.caller.webview_label, event, handler)); });
}

void event_unlisten(CommandCall& call) {
    CommandArgs args(call, invalid_arguments_text(call.name));
    const std::string event = args.text("event");
    const std::uint64_t event_id = args.u64("eventId");
    args.answer([&] {
        call.app->events().unlisten(call.caller.webview_label, event, event_id);
        return Answer(nullptr);
    });
}

void serve(const AppIdentity& identity, CommandCall& call, std::string_view plugin, std::string_view command) {
    if (plugin == "event" && call.app != nullptr) {
        if (command == "listen") {
            event_listen(call);
            return;
        }
        if (command == "unlisten") {
            event_unlisten(call);
            return;
        }
    }
    if (plugin == "app") {
        if (command == "name") {
            call.resolver.resolve(identity.name);
            return;
        }
        if (command == "version") {
            call.resolver.resolve(identity.version);
            return;
        }
        if (command == "identifier") {
            call.resolver.resolve(identity.identifier);
            return;
        }
    }
    call.resolver.reject(not_available_text(call.name));
}

}  // namespace

std::string not_available_text(std::string_view key) { return std::string(key) + ": not available in this shell"; }

PluginHandler core_plugins(AppIdentity identity) {
    return [identity = std::move(identity)](CommandCall& call, std::string_view plugin, std::string_view command) {
        serve(identity, call, plugin, command);
    };
}

}  // namespace framework
