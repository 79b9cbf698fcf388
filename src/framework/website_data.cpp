#include "framework/website_data.hpp"

#include <webkit2/webkit2.h>

#include <memory>

namespace framework {
namespace {

using Done = std::move_only_function<void()>;

void on_cleared(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    // A clearing that failed still lets the page load.
    g_autoptr(GError) error = nullptr;
    (void)webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
    (*done)();
}

}  // namespace

void clear_website_data(_WebKitWebView* view, std::move_only_function<void()> done) {
    WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(view);
    webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, on_cleared,
                                      new Done(std::move(done)));
}

}  // namespace framework
