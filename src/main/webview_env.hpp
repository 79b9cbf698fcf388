#pragma once

namespace shell {

// Turns off the web view's DMA-BUF renderer and compositing mode unless the
// user chose otherwise. Runs before any thread starts.
bool set_webview_environment();

}  // namespace shell
