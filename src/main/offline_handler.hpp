#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell {

// Replaces the web view's own error page: every failed load of a page shows the
// offline notice, which retries `retry_url` every 10 seconds. The notice is a
// string document on about:blank, never on the failing address, so it has no
// origin of its own and cannot pass for the panel's page. Main thread only;
// the handler lives as long as the web view.
void install_offline_handler(WebKitWebView* view, std::string title, std::string retry_url);

}  // namespace shell
