#include "main/offline_handler.hpp"

#include "main/offline_page.hpp"

namespace shell {
namespace {

struct OfflineHandler {
    std::string title;
    std::string retry_url;
};

void show_offline_page(WebKitWebView* view, const OfflineHandler& handler, int status) {
    if (status == kLoadCancelled) {
        return;
    }
    const std::string html = offline_page_html(handler.title, status, handler.retry_url);
    webkit_web_view_load_html(view, html.c_str(), nullptr);
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
    show_offline_page(view, *static_cast<OfflineHandler*>(data), load_error_status(error->domain, error->code));
    return TRUE;
}

gboolean on_tls_failed(WebKitWebView* view, gchar*, GTlsCertificate*, GTlsCertificateFlags flags, gpointer data) {
    show_offline_page(view, *static_cast<OfflineHandler*>(data), tls_error_status(flags));
    return TRUE;
}

void free_handler(gpointer data, GClosure*) { delete static_cast<OfflineHandler*>(data); }

}  // namespace

void install_offline_handler(WebKitWebView* view, std::string title, std::string retry_url) {
    // Each signal owns its own copy, so neither depends on the order in which
    // GLib drops them.
    const OfflineHandler handler{std::move(title), std::move(retry_url)};
    g_signal_connect_data(view, "load-failed", G_CALLBACK(on_load_failed), new OfflineHandler(handler),
                          free_handler, GConnectFlags{});
    g_signal_connect_data(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed),
                          new OfflineHandler(handler), free_handler, GConnectFlags{});
}

}  // namespace shell
