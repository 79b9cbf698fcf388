#pragma once

#include <expected>
#include <string>
#include <system_error>
#include <utility>

namespace platform {

// A change to the file system that failed: the text that reaches the user, and the system's reason
// for the callers that take another road on it (another file system, a name taken meanwhile, no
// trash there, a link loop).
struct ChangeFailure {
    explicit ChangeFailure(std::string message, std::error_code why = {}) : text(std::move(message)), reason(why) {}

    std::string text;
    std::error_code reason;
};

// The text of a failed change, handed on as the caller's own error.
template <class T>
std::unexpected<std::string> text_of(std::expected<T, ChangeFailure>&& failed) {
    return std::unexpected(std::move(failed).error().text);
}

// The result with its failure told by the text alone, for base::log_dropped.
[[nodiscard]] inline std::expected<void, std::string> as_text(std::expected<void, ChangeFailure>&& result) {
    if (!result) {
        return text_of(std::move(result));
    }
    return {};
}

}  // namespace platform
