#pragma once

#include <expected>
#include <utility>

namespace base {

// The error of a failed result, handed on as the caller's own:
//
//   auto gate = require_system_monitor_app();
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

}  // namespace base
