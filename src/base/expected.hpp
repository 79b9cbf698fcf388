#pragma once

#include <cstdio>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace base {

// The error of a failed result, handed on as the caller's own:
//
//   auto gate = context::require_panel_app(kPanelApp, panel_start_url);
//   if (!gate) {
//       return base::error_of(gate);
//   }
template <class T, class E>
std::unexpected<E> error_of(const std::expected<T, E>& failed) {
    return std::unexpected(failed.error());
}

template <class T, class E>
std::unexpected<E> error_of(std::expected<T, E>&& failed) {
    return std::unexpected(std::move(failed).error());
}

// For a step whose failure is dropped on purpose: one line on stderr names the step and says why.
template <class T>
void log_dropped(std::string_view step, const std::expected<T, std::string>& result) {
    if (!result) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(step.size()), step.data(), result.error().c_str());
    }
}

}  // namespace base
