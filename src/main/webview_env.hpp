#pragma once

namespace shell {

// Sets the variable to the value only when it is not set at all; a variable
// set to anything, the empty text included, stays as it is. Answers false when
// the environment could not be changed.
bool set_env_default(const char* name, const char* value);

// Turns off the web view's DMA-BUF renderer and compositing mode unless the
// user chose otherwise. Runs before any thread starts.
bool set_webview_environment();

}  // namespace shell
