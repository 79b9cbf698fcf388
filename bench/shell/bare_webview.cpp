// The peer of the shell benchmarks: one plain WebKitGTK window whose page posts to a script
// message handler that replies at once. It costs what any web view window costs, so the shell's
// figures beside it show what the shell itself adds.
//
//     bench_bare_webview [answer-file]
//
// A message naming the command "large" is answered with the file's text as it stands; every
// other message gets a short answer.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kHandlerName = "tlipc";
constexpr const char* kShortAnswer = R"({"ok":true,"v":"1.0.0"})";

// The page side mirrors what a shell page does per call: the message as JSON text, one post,
// and the reply's JSON read back.
constexpr const char* kPageScript = R"(
window.__bench_invoke = function (cmd, args) {
  var message = {k: "", c: String(cmd), h: String(location.href), a: JSON.stringify(args || {})};
  return window.webkit.messageHandlers.tlipc.postMessage(JSON.stringify(message)).then(function (reply) {
    var answer = JSON.parse(reply);
    if (answer.ok) return answer.v;
    throw answer.e;
  });
};
)";

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>bare</title></head>"
    "<body><p>bare web view</p></body></html>";

std::string large_answer = kShortAnswer;

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    gchar* text = jsc_value_to_string(value);
    const bool large = std::strstr(text, R"("c":"large")") != nullptr;
    g_free(text);
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), large ? large_answer.c_str() : kShortAnswer);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

// Tells the benchmark, which watches this output, that the page is up.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED) {
        std::fputs("page loaded\n", stderr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_set_prgname("tl-bench-bare-webview");
    gtk_init(&argc, &argv);
    if (argc > 1) {
        gchar* contents = nullptr;
        if (!g_file_get_contents(argv[1], &contents, nullptr, nullptr)) {
            std::fprintf(stderr, "could not read %s\n", argv[1]);
            return 1;
        }
        large_answer = contents;
        g_free(contents);
    }

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
    const std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), nullptr);

    GtkWidget* view = webkit_web_view_new_with_user_content_manager(manager);
    g_object_unref(manager);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "http://localhost/bare.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
