#include "main/webview_env.hpp"

#include <cstdlib>

namespace shell {

bool set_env_default(const char* name, const char* value) {
    return ::setenv(name, value, 0) == 0;
}

bool set_webview_environment() {
    return set_env_default("WEBKIT_DISABLE_DMABUF_RENDERER", "1") &&
           set_env_default("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
}

}  // namespace shell
