#include "main/webview_env.hpp"

#include "platform/environment.hpp"

namespace shell {

bool set_webview_environment() {
    return platform::set_environment_default("WEBKIT_DISABLE_DMABUF_RENDERER", "1") &&
           platform::set_environment_default("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
}

}  // namespace shell
