#pragma once

#include "framework/command_call.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace framework {

// Serves a call of the program's own commands; false when no command has the
// name, and then the call is left untouched.
using CommandHandler = std::function<bool(CommandCall&)>;
// Serves an admitted framework key "plugin:<plugin>|<command>".
using PluginHandler = std::function<void(CommandCall&, std::string_view plugin, std::string_view command)>;
// The refusal text for the key from this caller, or nothing when the call is admitted.
using AccessCheck = std::function<std::optional<std::string>(std::string_view key, const Caller& caller)>;

// What the program hands the framework at start to answer its pages' calls.
struct CommandRoad {
    AccessCheck access;
    CommandHandler dispatcher;
    PluginHandler plugins;
};

inline constexpr std::string_view kPluginKeyPrefix = "plugin:";

// Answers for messages that never become a call.
inline constexpr std::string_view kUnreadableMessageText = "the command message could not be read";
inline constexpr std::string_view kWrongInvokeKeyText = "the command message does not carry this run's key";
inline constexpr std::string_view kMessageTooLargeText = "the command message is too large";
inline constexpr std::string_view kTooManyValuesText = "the command arguments have too many elements";
inline constexpr std::string_view kOriginChangedText = "the calling page is no longer the one that sent the command";

std::string not_found_text(std::string_view name);

// The whole road of an admitted message: the access check for the caller's
// window and page, then the framework plugins or the own commands. Every call is
// answered exactly once, whichever way it goes.
void route_call(CommandCall call, const CommandRoad& road);

}  // namespace framework
