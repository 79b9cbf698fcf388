#pragma once

#include <functional>

struct _WebKitWebView;

namespace framework {

// Clears every kind of website data (cookies, storage, caches) of the web view's
// data manager, then calls `done` on the windows' thread whether or not the
// clearing worked. Call on the windows' thread.
void clear_website_data(_WebKitWebView* view, std::move_only_function<void()> done);

}  // namespace framework
