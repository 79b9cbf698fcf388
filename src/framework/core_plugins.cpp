#include "framework/core_plugins.hpp"

#include "base/expected.hpp"
#include "framework/app.hpp"
#include "framework/command_args.hpp"

#include <cstdint>
#include <utility>

namespace framework {
namespace {

// The page interface script is the only sender of these calls, so a malformed
// one gets a plain refusal rather than a per-argument text.
std::string invalid_arguments_text(std::string_view key) {
    return std::string(key) + ": invalid arguments";
}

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

using WindowRead = std::expected<bool, std::string> (Window::*)() const;

// The granted reads of the window plugin that GTK answers at once, by command name. GTK can
// maximise only a resizable window; every window can be minimised.
constexpr std::pair<std::string_view, WindowRead> kWindowReads[] = {
    {"is_closable", &Window::is_closable},
    {"is_decorated", &Window::is_decorated},
    {"is_enabled", &Window::is_enabled},
    {"is_focused", &Window::is_focused},
    {"is_fullscreen", &Window::is_fullscreen},
    {"is_maximizable", &Window::is_resizable},
    {"is_maximized", &Window::is_maximized},
    {"is_minimized", &Window::is_minimized},
    {"is_resizable", &Window::is_resizable},
    {"is_visible", &Window::is_visible},
    {"is_always_on_top", &Window::is_always_on_top},
};

template <class T>
[[nodiscard]] Answer answer_of(std::expected<T, std::string> value) {
    if (!value) {
        return base::error_of(std::move(value));
    }
    return nlohmann::json(std::move(*value));
}

// The calling page's own window answers; a page never reaches another window through these.
bool serve_window(CommandCall& call, std::string_view command) {
    const auto window = call.app->host() != nullptr ? call.app->host()->window(call.caller.window_label) : nullptr;
    const auto answer = [&](Answer value) { call.resolver.answer(std::move(value)); };
    if (command == "is_minimizable") {
        answer(window ? Answer(true) : Answer(std::unexpected(std::string(kWindowGoneText))));
        return true;
    }
    if (command == "title") {
        answer(window ? answer_of(window->title()) : Answer(std::unexpected(std::string(kWindowGoneText))));
        return true;
    }
    if (command == "internal_toggle_maximize") {
        if (!window) {
            answer(std::unexpected(std::string(kWindowGoneText)));
        } else if (auto toggled = window->toggle_maximize(); !toggled) {
            answer(base::error_of(std::move(toggled)));
        } else {
            answer(nullptr);
        }
        return true;
    }
    for (const auto& [name, read] : kWindowReads) {
        if (command == name) {
            answer(window ? answer_of(((*window).*read)()) : Answer(std::unexpected(std::string(kWindowGoneText))));
            return true;
        }
    }
    return false;
}

void serve(const AppIdentity& identity, CommandCall& call, std::string_view plugin, std::string_view command) {
    if (plugin == "window" && call.app != nullptr && serve_window(call, command)) {
        return;
    }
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

std::string not_available_text(std::string_view key) {
    return std::string(key) + ": not available in this shell";
}

PluginHandler core_plugins(AppIdentity identity) {
    return [identity = std::move(identity)](CommandCall& call, std::string_view plugin, std::string_view command) {
        serve(identity, call, plugin, command);
    };
}

}  // namespace framework
