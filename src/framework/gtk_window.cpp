/*
 * Builds a GTK window around a WebKit view and carries commands from its page to the router and
 * answers back. Widget signals reach the handle through weak references and end in its main-thread
 * hooks, which track the committed address, restart a dead web process and note the window's
 * destruction. Window operations called from any thread go through act() or read(), which do the
 * work on the main thread and fail once the window is destroyed. A page message passes several
 * checks before it becomes a command call, and its reply may be sent from any thread.
 */
#include "framework/gtk_window.hpp"

#include "base/expected.hpp"
#include "base/json_text.hpp"
#include "framework/call_router.hpp"
#include "framework/gtk_host.hpp"
#include "framework/local_origin.hpp"
#include "framework/main_thread.hpp"
#include "framework/page_message.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>
#include <string_view>

// WebKit names no owner for a reply; GLib's macro casts in the C way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
G_DEFINE_AUTOPTR_CLEANUP_FUNC(WebKitScriptMessageReply, webkit_script_message_reply_unref)
#pragma GCC diagnostic pop

namespace framework {

namespace {

using WeakHandle = std::weak_ptr<GtkWindowHandle>;

// Locking yields a strong reference, so the handle outlives the signal callback even if the host
// lets go of it during the call. The result is null once the handle is gone, and each callback has
// to test for that.
std::shared_ptr<GtkWindowHandle> handle_of(gpointer data) {
    return static_cast<WeakHandle*>(data)->lock();
}

// Every connection gets its own heap copy, which drop_weak frees when GLib disposes of the
// signal's closure.
gpointer new_weak(const std::shared_ptr<GtkWindowHandle>& handle) {
    return new WeakHandle(handle);
}

void drop_weak(gpointer data, GClosure*) {
    delete static_cast<WeakHandle*>(data);
}

// G_CALLBACK erases the callback's type, so the compiler cannot check its parameters against the
// signal; they must be matched by hand, with the user data last.
template <class Callback>
void connect(gpointer instance, const char* signal, Callback callback, const std::shared_ptr<GtkWindowHandle>& handle) {
    g_signal_connect_data(instance, signal, G_CALLBACK(callback), new_weak(handle), drop_weak, GConnectFlags(0));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // Commit is the point where the new document replaces the old one. Earlier stages still belong
    // to the previous document, so its address must stay in force until then.
    if (event != WEBKIT_LOAD_COMMITTED) {
        return;
    }
    if (auto handle = handle_of(data)) {
        const char* uri = webkit_web_view_get_uri(view);
        handle->committed(uri == nullptr ? "" : uri);
    }
}

void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    if (auto handle = handle_of(data)) {
        const char* uri = webkit_web_view_get_uri(view);
        handle->uri_changed(uri == nullptr ? "" : uri);
    }
}

gboolean on_view_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto handle = handle_of(data);
    if (!handle) {
        // FALSE leaves the failure to WebKit's own handling; TRUE says that one of our handlers
        // has dealt with it.
        return FALSE;
    }
    LoadFailure failure{uri == nullptr ? "" : uri, g_quark_to_string(error->domain), error->code,
                        error->message == nullptr ? "" : error->message};
    return handle->load_failed(failure) ? TRUE : FALSE;
}

gboolean on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags flags, gpointer data) {
    auto handle = handle_of(data);
    if (!handle) {
        return FALSE;
    }
    // A certificate failure has no GError here, so it takes the domain "tls" and carries the
    // certificate flags, a set of bits, as its code.
    LoadFailure failure{uri == nullptr ? "" : uri, "tls", static_cast<int>(flags), "the certificate is not trusted"};
    return handle->load_failed(failure) ? TRUE : FALSE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    // Ended on purpose by our own call: nothing to recover.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    if (auto handle = handle_of(data)) {
        handle->web_process_ended(static_cast<int>(reason));
    }
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    if (auto handle = handle_of(data)) {
        handle->focused();
    }
    // FALSE lets GTK go on with its own focus handling; TRUE would stop it.
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
    if (auto handle = handle_of(data)) {
        handle->destroyed();
    }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    if (auto handle = handle_of(data)) {
        handle->message(value, reply);
    }
    // TRUE tells WebKit that the reply is taken care of and may come later, through the reference
    // that PendingReply holds.
    return TRUE;
}

// The early refusal of a posted string, read through the engine's own length and
// slice so that a long text of a caller without the key is never copied out.
std::optional<std::string_view> refuse_posted(JSCValue* value, std::string_view run_key) {
    // The value must already be known to be a string, as message() makes sure: an object could
    // bring a length and a slice of its own.
    g_autoptr(JSCValue) length = jsc_value_object_get_property(value, "length");
    const double characters = jsc_value_to_double(length);
    // The slice is as long as the head that a message with this run's key starts with, so the
    // copied text stays that short however long the message is.
    const std::size_t head_length = message_head(run_key).size();
    g_autoptr(JSCValue) start = jsc_value_object_invoke_method(value, "slice", G_TYPE_INT, 0, G_TYPE_INT,
                                                               static_cast<int>(head_length), G_TYPE_NONE);
    g_autofree gchar* start_text = jsc_value_to_string(start);
    return early_refusal(static_cast<std::size_t>(characters), start_text, run_key);
}

// Holds a page's pending reply until the one answer comes, from any thread.
class PendingReply {
public:
    // WebKit lends the reply and the context for the signal call alone, so both are referenced
    // here to last until a later answer.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    // A copy would hold the same references and could answer a second time.
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void send(const Answer& answer) {
        // The exchange lets one caller win: the first send takes the pointer, and a second one,
        // even at the same moment on another thread, finds null and returns.
        WebKitScriptMessageReply* reply = reply_.exchange(nullptr);
        if (reply == nullptr) {
            return;
        }
        // The envelope text is built on the calling thread, while the script value is made on the
        // main thread. The lambda carries plain pointers and gives up both references when it
        // runs, so it must run exactly once.
        auto deliver = [reply, context = context_, text = answer_envelope(answer)] {
            g_autoptr(WebKitScriptMessageReply) owned_reply = reply;
            g_autoptr(JSCContext) owned_context = context;
            g_autoptr(JSCValue) value = jsc_value_new_string(owned_context, text.c_str());
            webkit_script_message_reply_return_value(owned_reply, value);
        };
        if (on_main_thread()) {
            deliver();
        } else {
            post_to_main(std::move(deliver));
        }
    }

private:
    std::atomic<WebKitScriptMessageReply*> reply_;
    // Its reference passes to the delivery together with the reply's, so nothing may use it after
    // the winning send.
    JSCContext* context_;
};

// A script run first in the top frame of every document, in the page's world or, named, in one of our own.
void add_script(WebKitUserContentManager* manager, const std::string& source, const char* world = nullptr) {
    // Leaving out child frames means that an embedded frame gets neither the page interface nor
    // the call script.
    const auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    const auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    // The two null lists set no limits on addresses, so the script runs on whatever page is
    // loaded. The manager keeps its own reference to the script.
    g_autoptr(WebKitUserScript)
        script = world == nullptr
                     ? webkit_user_script_new(source.c_str(), frames, time, nullptr, nullptr)
                     : webkit_user_script_new_for_world(source.c_str(), frames, time, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
}

// The colour goes to both the view and the window behind it. The channels come as 0 to 255: red
// 255 with alpha 255 becomes 1.0 and 1.0 for GDK, while the CSS rule keeps 255 for red and scales
// the alpha alone to 1.
void paint_background(GtkWindow* window, WebKitWebView* view, const Rgba& colour) {
    const GdkRGBA rgba{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0};
    webkit_web_view_set_background_color(view, &rgba);
    g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
    g_autofree gchar* rule = g_strdup_printf("window { background-color: rgba(%u,%u,%u,%g); }", colour.red,
                                             colour.green, colour.blue, colour.alpha / 255.0);
    gtk_css_provider_load_from_data(css, rule, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    // A window that is not yet realized has no GdkWindow; it reports no state bits, so the queries
    // built on this answer false.
    return gdk == nullptr ? GdkWindowState(0) : gdk_window_get_state(gdk);
}

}  // namespace

std::shared_ptr<GtkWindowHandle> GtkWindowHandle::build(GtkHost& host, const WindowOptions& options) {
    // The handle comes before the widgets because each signal connection needs a weak reference to
    // it.
    auto handle = std::make_shared<GtkWindowHandle>(host, options.label);

    // The message handler and the key live only in our own world: a frame, or a page
    // script, has no way to post to the window at all. WebKit runs the page's world's
    // scripts first; the page interface waits for ours.
    g_autoptr(WebKitUserContentManager) manager = webkit_user_content_manager_new();
    const std::string world(kCallWorldName);
    add_script(manager, host.page_scripts().page_interface);
    add_script(manager, host.page_scripts().call_world, world.c_str());
    // Added after the page interface, in the same world, so the window's own script can count on
    // the interface script having run before it.
    if (!options.init_script.empty()) {
        add_script(manager, options.init_script);
    }
    const std::string handler_name(kMessageHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name.c_str(),
                                                                           world.c_str());
    // The part after "::" is the signal's detail and must equal the registered handler name, or no
    // message arrives.
    connect(manager, ("script-message-with-reply-received::" + handler_name).c_str(), on_message, handle);

    // WebKit accepts the context and the content manager only while the view is being constructed,
    // hence g_object_new with properties.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.web_context(),
                                              "user-content-manager", manager, nullptr));
    handle->view_ = view;

    GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    // The handle keeps plain pointers to the window and the view. They stay valid until the
    // destroy signal, after which destroyed_ bars their use.
    handle->window_ = window;
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, static_cast<gint>(options.size.width), static_cast<gint>(options.size.height));
    if (options.min_size) {
        // The minimum is set on the view, not the window: GTK does not let a window shrink below
        // what its child requests, so the limit applies to the page area.
        gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<gint>(options.min_size->width),
                                    static_cast<gint>(options.min_size->height));
    }
    gtk_window_set_resizable(window, options.resizable);
    gtk_window_set_decorated(window, options.decorated);
    gtk_window_set_keep_above(window, options.always_on_top);
    gtk_window_set_skip_taskbar_hint(window, options.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, options.skip_taskbar);
    if (options.centered) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    if (options.background) {
        paint_background(window, view, *options.background);
    }
    if (options.maximized) {
        gtk_window_maximize(window);
    }
    // The container takes over the view's floating reference, so the view is destroyed together
    // with the window.
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    connect(view, "load-changed", on_load_changed, handle);
    connect(view, "notify::uri", on_uri_changed, handle);
    connect(view, "load-failed", on_view_load_failed, handle);
    connect(view, "load-failed-with-tls-errors", on_tls_failed, handle);
    connect(view, "web-process-terminated", on_web_process_terminated, handle);
    connect(window, "focus-in-event", on_focus_in, handle);
    connect(window, "destroy", on_destroy, handle);

    // Loading starts after the signals are connected, so the first commit or failure cannot be
    // missed.
    webkit_web_view_load_uri(view, options.url.c_str());
    // The view is shown even when the window stays hidden, so a later show() needs to show just
    // the window.
    gtk_widget_show(GTK_WIDGET(view));
    if (options.visible) {
        gtk_widget_show(GTK_WIDGET(window));
        if (options.focused) {
            gtk_window_present(window);
            gtk_widget_grab_focus(GTK_WIDGET(view));
        }
    }
    return handle;
}

std::string GtkWindowHandle::committed_url() const {
    // The lock lets other threads copy the address without a trip to the main thread. It is empty
    // before the first commit and keeps its last value after the window is destroyed.
    std::lock_guard lock(url_mutex_);
    return committed_url_;
}

template <class Work>
WindowResult GtkWindowHandle::act(Work&& work) {
    // Capturing by reference is sound because the call returns after the work has run. The
    // destroyed check belongs inside: destruction happens on the main thread too, so it cannot
    // slip in between the check and the work.
    return run_on_main_sync([this, &work]() -> WindowResult {
        if (destroyed_.load()) {
            return std::unexpected(std::string(kWindowGoneText));
        }
        work();
        return {};
    });
}

template <class T, class Read>
std::expected<T, std::string> GtkWindowHandle::read(Read&& read) const {
    // Same scheme as act(), but hands back the value read, or the window-gone text as the error.
    return run_on_main_sync([this, &read]() -> std::expected<T, std::string> {
        if (destroyed_.load()) {
            return std::unexpected(std::string(kWindowGoneText));
        }
        return read();
    });
}

WindowResult GtkWindowHandle::show() {
    return act([this] { gtk_widget_show(GTK_WIDGET(window_)); });
}

WindowResult GtkWindowHandle::hide() {
    return act([this] { gtk_widget_hide(GTK_WIDGET(window_)); });
}

WindowResult GtkWindowHandle::focus() {
    return act([this] {
        gtk_window_present(window_);
        gtk_widget_grab_focus(GTK_WIDGET(view_));
    });
}

WindowResult GtkWindowHandle::close() {
    // A window that was never shown has no delete event to send; it goes at once.
    return act([this] {
        // gtk_window_close does nothing on an unrealized window. On a realized one it queues the
        // delete event, so success means that closing was requested, while the window may still
        // exist.
        if (gtk_widget_get_realized(GTK_WIDGET(window_))) {
            gtk_window_close(window_);
        } else {
            gtk_widget_destroy(GTK_WIDGET(window_));
        }
    });
}

WindowResult GtkWindowHandle::maximize() {
    return act([this] { gtk_window_maximize(window_); });
}

WindowResult GtkWindowHandle::unmaximize() {
    return act([this] { gtk_window_unmaximize(window_); });
}

WindowResult GtkWindowHandle::minimize() {
    return act([this] { gtk_window_iconify(window_); });
}

WindowResult GtkWindowHandle::set_fullscreen(bool on) {
    // This is a request to the window manager, so is_fullscreen() may still give the old answer
    // right afterwards.
    return act([this, on] { on ? gtk_window_fullscreen(window_) : gtk_window_unfullscreen(window_); });
}

WindowResult GtkWindowHandle::set_decorated(bool on) {
    return act([this, on] { gtk_window_set_decorated(window_, on); });
}

WindowResult GtkWindowHandle::set_always_on_top(bool on) {
    return act([this, on] {
        gtk_window_set_keep_above(window_, on);
        if (on) {
            // Above and below contradict each other, so turning one on clears the other. Turning
            // it off leaves the below setting alone.
            gtk_window_set_keep_below(window_, FALSE);
        }
    });
}

WindowResult GtkWindowHandle::set_size(Size size) {
    return act([this, size] {
        // Kept for center(), because gtk_window_get_size may still report the old size until the
        // resize has taken effect.
        requested_size_ = size;
        gtk_window_resize(window_, static_cast<gint>(size.width), static_cast<gint>(size.height));
    });
}

WindowResult GtkWindowHandle::center() {
    return act([this] {
        GtkWidget* widget = GTK_WIDGET(window_);
        GdkDisplay* display = gtk_widget_get_display(widget);
        GdkWindow* gdk = gtk_widget_get_window(widget);
        GdkMonitor* monitor = gdk != nullptr ? gdk_display_get_monitor_at_window(display, gdk)
                                             : gdk_display_get_primary_monitor(display);
        // A display may name no primary monitor; then GTK is left to choose the centred position.
        if (monitor == nullptr) {
            gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
            return;
        }
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        gint width = 0;
        gint height = 0;
        if (requested_size_) {
            width = static_cast<gint>(requested_size_->width);
            height = static_cast<gint>(requested_size_->height);
        } else {
            gtk_window_get_size(window_, &width, &height);
        }
        // The work area leaves out panels and may start away from zero. With an area at 0,27 of
        // 1920 by 1053 and a window of 800 by 600, x is 560 and y is 27 + 226 = 253. A window
        // wider than the area gets a negative offset and sticks out equally on both sides.
        gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
    });
}

WindowResult GtkWindowHandle::set_title(std::string title) {
    return act([this, &title] { gtk_window_set_title(window_, title.c_str()); });
}

std::expected<std::string, std::string> GtkWindowHandle::title() const {
    return read<std::string>([this] {
        const char* title = gtk_window_get_title(window_);
        // GTK returns null when no title was set, and a std::string must not be built from null.
        return std::string(title == nullptr ? "" : title);
    });
}

std::expected<bool, std::string> GtkWindowHandle::is_visible() const {
    // This reads the widget's own flag, so a minimized window still counts as visible.
    return read<bool>([this] { return gtk_widget_get_visible(GTK_WIDGET(window_)) == TRUE; });
}

std::expected<bool, std::string> GtkWindowHandle::is_maximized() const {
    return read<bool>([this] { return gtk_window_is_maximized(window_) == TRUE; });
}

std::expected<bool, std::string> GtkWindowHandle::is_fullscreen() const {
    return read<bool>([this] { return (window_state(window_) & GDK_WINDOW_STATE_FULLSCREEN) != 0; });
}

std::expected<bool, std::string> GtkWindowHandle::is_minimized() const {
    return read<bool>([this] { return (window_state(window_) & GDK_WINDOW_STATE_ICONIFIED) != 0; });
}

std::expected<bool, std::string> GtkWindowHandle::is_decorated() const {
    return read<bool>([this] { return gtk_window_get_decorated(window_) == TRUE; });
}

std::expected<bool, std::string> GtkWindowHandle::is_focused() const {
    return read<bool>([this] { return gtk_window_is_active(window_) == TRUE; });
}

std::expected<bool, std::string> GtkWindowHandle::is_resizable() const {
    return read<bool>([this] { return gtk_window_get_resizable(window_) == TRUE; });
}

std::expected<bool, std::string> GtkWindowHandle::is_closable() const {
    return read<bool>([this] { return gtk_window_get_deletable(window_) == TRUE; });
}

std::expected<bool, std::string> GtkWindowHandle::is_enabled() const {
    return read<bool>([this] { return gtk_widget_is_sensitive(GTK_WIDGET(window_)) == TRUE; });
}

std::expected<bool, std::string> GtkWindowHandle::is_always_on_top() const {
    // GDK's reported state is read, not the last value passed to set_always_on_top(), so the
    // answer depends on the window manager having honoured the request.
    return read<bool>([this] { return (window_state(window_) & GDK_WINDOW_STATE_ABOVE) != 0; });
}

WindowResult GtkWindowHandle::toggle_maximize() {
    // Test and change happen in one piece of main-thread work, so a call from another thread
    // cannot come between them.
    return act([this] {
        if (gtk_window_is_maximized(window_) == TRUE) {
            gtk_window_unmaximize(window_);
        } else {
            gtk_window_maximize(window_);
        }
    });
}

WindowResult GtkWindowHandle::navigate(std::string url) {
    return act([this, &url] { webkit_web_view_load_uri(view_, url.c_str()); });
}

WindowResult GtkWindowHandle::load_html(std::string html, std::optional<std::string> base_url) {
    return act([this, &html, &base_url] {
        // Without a base address WebKit gives the document about:blank as its address, and
        // relative links have nothing to resolve against.
        webkit_web_view_load_html(view_, html.c_str(), base_url ? base_url->c_str() : nullptr);
    });
}

WindowResult GtkWindowHandle::with_webview(std::function<void(_WebKitWebView*)> work) {
    // The work runs on the main thread while the caller waits. The view pointer should not be
    // kept, since the window can be destroyed later.
    return act([this, &work] { work(view_); });
}

WindowResult GtkWindowHandle::on_load_failed(std::function<bool(const LoadFailure&)> handler) {
    // Handlers are added and run on the main thread, so the two handler lists need no lock.
    return act([this, &handler] { load_failed_handlers_.push_back(std::move(handler)); });
}

WindowResult GtkWindowHandle::on_focus(std::function<void()> handler) {
    return act([this, &handler] { focus_handlers_.push_back(std::move(handler)); });
}

void GtkWindowHandle::committed(std::string url) {
    {
        // The inner block releases the mutex before the event record is cleared, so no lock is
        // held while calling into the app.
        std::lock_guard lock(url_mutex_);
        committed_url_ = std::move(url);
    }
    host_.app().events().clear(label_);
}

void GtkWindowHandle::uri_changed(std::string url) {
    // A same-document change (history push, fragment) keeps the origin; the
    // address of a navigation still in progress is not the document's.
    std::lock_guard lock(url_mutex_);
    // Moving from /list to /list#2 on one origin updates the address, while a link to another
    // origin is ignored here until it commits. The path can change this way, but not the origin
    // that message() checks against. Before the first commit nothing is recorded.
    if (!committed_url_.empty() && same_origin(committed_url_, url)) {
        committed_url_ = std::move(url);
    }
}

bool GtkWindowHandle::load_failed(const LoadFailure& failure) {
    bool handled = false;
    for (const auto& handler : load_failed_handlers_) {
        // The handler stands left of the ||, so each one runs even after an earlier one has
        // returned true. Results of true then false give true; with no handlers the result is
        // false.
        handled = handler(failure) || handled;
    }
    return handled;
}

void GtkWindowHandle::web_process_ended(int reason) {
    // A process can end while its window is being torn down; the view must not be touched then.
    if (destroyed_.load()) {
        return;
    }
    // The document went with its process; a reload, if any, brings a new one.
    host_.app().events().clear(label_);
    // The budget is three reloads within 30 seconds, which keeps a page that crashes on every load
    // from reloading forever. Once it is used up, control falls through to the failure handlers.
    if (reload_budget_.take(ReloadBudget::Clock::now())) {
        std::fprintf(stderr, "window %s: the page's web process ended (%s); loading it again\n", label_.c_str(),
                     reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory" : "crashed");
        webkit_web_view_reload(view_);
        return;
    }
    // It keeps dying: the window's failure handlers show their notice in place of a stale frame.
    const char* uri = webkit_web_view_get_uri(view_);
    std::fprintf(stderr, "window %s: the page's web process keeps ending; not loading it again\n", label_.c_str());
    (void)load_failed(LoadFailure{uri == nullptr ? "" : uri, std::string(kWebProcessEndedDomain), reason,
                                  "the page's web process ended"});
}

void GtkWindowHandle::focused() {
    for (const auto& handler : focus_handlers_) {
        handler();
    }
}

void GtkWindowHandle::destroyed() {
    // The flag goes first, so that work already queued for the main thread finds the window gone.
    // The host is told last, because forgetting the last window ends the loop.
    destroyed_.store(true);
    host_.app().events().clear(label_);
    host_.forget(label_);
}

void GtkWindowHandle::message(void* raw_value, void* raw_reply) {
    auto* value = static_cast<JSCValue*>(raw_value);
    // The pending reply is shared because the resolver holds it beyond this call, until the
    // command answers. Every early return below sends an error first, so the page is not left
    // waiting.
    auto pending = std::make_shared<PendingReply>(static_cast<WebKitScriptMessageReply*>(raw_reply),
                                                  jsc_value_get_context(value));
    if (!jsc_value_is_string(value)) {
        pending->send(std::unexpected(std::string(kUnreadableMessageText)));
        return;
    }
    // This check needs just the length and the start of the text, so it comes before the full copy
    // and the parsing.
    if (const auto refusal = refuse_posted(value, host_.invoke_key())) {
        pending->send(std::unexpected(std::string(*refusal)));
        return;
    }
    g_autofree gchar* raw_text = jsc_value_to_string(value);
    auto read = read_page_message(raw_text, host_.invoke_key());
    if (!read) {
        pending->send(base::error_of(std::move(read)));
        return;
    }
    const std::string page_url = committed_url();
    // The address the message states must share its origin with the committed document. A message
    // sent by a page that has since been replaced by another origin is refused, as is one that
    // arrives before any commit.
    if (page_url.empty() || !same_origin(read->href, page_url)) {
        pending->send(std::unexpected(std::string(kOriginChangedText)));
        return;
    }
    // The caller is described by the window's own committed address, not by the one the message
    // states. The reply is captured by value and stays alive as long as the resolver does.
    CommandCall call{
        .name = std::move(read->command),
        .payload = std::move(read->payload),
        .caller = Caller{label_, label_, page_url, is_local_url(page_url)},
        .app = &host_.app(),
        .resolver = Resolver([pending](Answer answer) { pending->send(answer); }),
    };
    route_call(std::move(call), host_.road());
}

void GtkWindowHandle::evaluate(const std::string& script, std::move_only_function<void()> done) {
    // Running the callback here keeps a sender that waits for this page from waiting on a window
    // that is gone.
    if (destroyed_.load()) {
        if (done) {
            done();
        }
        return;
    }
    if (!done) {
        // With nobody waiting, no callback is passed and WebKit drops the result. The length of -1
        // means that the script ends at its null character.
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    // WebKit calls back once for every script, also when the page or its process goes away.
    auto* waiting = new std::move_only_function<void()>(std::move(done));
    // The lambda captures nothing, since WebKit takes a plain function pointer; the callback
    // travels as user data instead.
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            // Takes back ownership of the heap callback, which is freed when this function ends,
            // after it has run.
            std::unique_ptr<std::move_only_function<void()>> ran(static_cast<std::move_only_function<void()>*>(data));
            // The script's value is of no use; an error only says that the page went first.
            g_autoptr(GError) error = nullptr;
            [[maybe_unused]] g_autoptr(JSCValue)
                value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
            (*ran)();
        },
        waiting);
}

void GtkWindowHandle::destroy_now() {
    if (!destroyed_.load()) {
        // GTK emits the destroy signal within this call, so destroyed() has run by the time it
        // returns. The check makes a second call do nothing.
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

}  // namespace framework
