#pragma once

#include "framework/app.hpp"
#include "framework/command_call.hpp"

#include <atomic>
#include <string_view>

namespace shell {

// Set once the own page reports that it is ready; never reset. The splash
// watchdog reads it.
extern std::atomic<bool> page_ready_flag;

inline constexpr std::string_view kGateRefusal = "gate: not the application's own page";
inline constexpr std::string_view kReadyRefusal = "ready: not the application's own page";

// Shows the calling window when it holds the own page.
[[nodiscard]] framework::Answer gate_show(framework::Host* host, const framework::Caller& caller);

// Notes that the own page is ready.
[[nodiscard]] framework::Answer app_ready(const framework::Caller& caller);

}  // namespace shell
