#pragma once

#include "framework/window.hpp"

#include <memory>
#include <string>

namespace shell {

// Replaces the web view's own error page: every failed load of a page in the
// window shows the offline notice, which retries `retry_url` every 10 seconds;
// when the shown page's web process kept ending, it retries that page instead.
// The notice is a string document without a base address, never one of the
// failing address, so it has no origin of its own and cannot pass for the
// panel's page. The handler lives as long as the window.
framework::WindowResult install_offline_handler(const std::shared_ptr<framework::Window>& window, std::string title,
                                                std::string retry_url);

}  // namespace shell
