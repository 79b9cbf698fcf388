#include "framework/core_plugins.hpp"

#include "context/app_config.hpp"
#include "framework/app.hpp"

#include <cstdint>
#include <optional>

namespace framework {
namespace {

// The page interface script is the only sender of these calls, so a malformed
// one gets a plain refusal rather than a per-argument text.
std::string invalid_arguments_text(std::string_view key) { return std::string(key) + ": invalid arguments"; }

const nlohmann::json* member(const CommandCall& call, std::string_view key) {
    const auto* payload = std::get_if<nlohmann::json>(&call.payload);
    if (payload == nullptr || !payload->is_object()) {
        return nullptr;
    }
    const auto it = payload->find(key);
    return it == payload->end() ? nullptr : &*it;
}

std::optional<std::string> text_member(const CommandCall& call, std::string_view key) {
    const auto* value = member(call, key);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::uint64_t> id_member(const CommandCall& call, std::string_view key) {
    const auto* value = member(call, key);
    if (value == nullptr || !value->is_number_integer() ||
        (!value->is_number_unsigned() && value->get<std::int64_t>() < 0)) {
        return std::nullopt;
    }
    return value->get<std::uint64_t>();
}

struct EventArgs {
    std::string event;
    std::uint64_t id = 0;
};

// The event name and one id of a listen or unlisten call; a malformed call is answered here.
std::optional<EventArgs> event_args(CommandCall& call, std::string_view id_key) {
    auto event = text_member(call, "event");
    const auto id = id_member(call, id_key);
    if (!event || !id) {
        call.resolver.reject(invalid_arguments_text(call.name));
        return std::nullopt;
    }
    return EventArgs{std::move(*event), *id};
}

void event_listen(CommandCall& call) {
    if (const auto args = event_args(call, "handler")) {
        call.resolver.resolve(call.app->events().listen(call.caller.webview_label, args->event, args->id));
    }
}

void event_unlisten(CommandCall& call) {
    if (const auto args = event_args(call, "eventId")) {
        call.app->events().unlisten(call.caller.webview_label, args->event, args->id);
        call.resolver.resolve(nullptr);
    }
}

}  // namespace

std::string not_available_text(std::string_view key) { return std::string(key) + ": not available in this shell"; }

void core_plugins(CommandCall& call, std::string_view plugin, std::string_view command) {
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
            call.resolver.resolve(context::kProductName);
            return;
        }
        if (command == "version") {
            call.resolver.resolve(context::kVersionText);
            return;
        }
        if (command == "identifier") {
            call.resolver.resolve(context::kIdentifier);
            return;
        }
    }
    call.resolver.reject(not_available_text(call.name));
}

}  // namespace framework
