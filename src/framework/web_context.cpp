/*
 * Sets up the web context that pages run in: private folders for website data, a cookie file,
 * preferred languages and a handler for the local scheme. create_web_context does this in one pass
 * and hands the context to its caller. Later WebKit calls serve_asset for requests under the
 * scheme, which looks the path up in the AssetSource stored at registration and finishes the
 * request once, with the asset or with an error.
 */
#include "framework/web_context.hpp"

#include "framework/local_origin.hpp"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace framework {

namespace {

void fail_request(WebKitURISchemeRequest* request, const char* message) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// Serves the asset table; a page of another host under our scheme is not ours.
void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_local_url(uri)) {
        fail_request(request, "not a local page");
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto asset = (*static_cast<const AssetSource*>(data))(local_asset_path(path == nullptr ? "" : path));
    if (!asset) {
        fail_request(request, "no such local page");
        return;
    }
    const gsize size = asset->bytes.size();
    // Copies the asset's bytes, since WebKit may read the stream after asset is gone. The stream
    // then holds its own reference to them, and the response one to the stream, so the local
    // references can be released.
    GBytes* bytes = g_bytes_new(asset->bytes.data(), size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    const std::string content_type(asset->content_type);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    // The MIME type above is WebKit's own; pages read the header.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    // The response takes over the headers, so unlike the response and the stream they are not
    // released here.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

std::string user_folder(const char* base, std::string_view name) {
    gchar* path = g_build_filename(base, std::string(name).c_str(), nullptr);
    std::string folder(path);
    g_free(path);
    return folder;
}

// Cookies and local storage are the user's alone: WebKit writes its files 0644, so the folders
// that hold them are made 0700, and one left open by an older run is closed again.
std::string private_folder(const char* base, std::string_view name) {
    std::string folder = user_folder(base, name);
    // The mode given to the first call applies just to folders it creates, and the second sets it
    // on one that was there before.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || g_chmod(folder.c_str(), 0700) != 0) {
        std::fprintf(stderr, "website data: cannot make %s private\n", folder.c_str());
    }
    return folder;
}

void forget_assets(gpointer data) {
    delete static_cast<AssetSource*>(data);
}

}  // namespace

WebKitWebContext* create_web_context(const std::vector<std::string>& languages, std::string_view folder_name,
                                     AssetSource assets) {
    const std::string data = private_folder(g_get_user_data_dir(), folder_name);
    const std::string cache = private_folder(g_get_user_cache_dir(), folder_name);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(manager);
    // The cookie file lies inside the data folder, so that folder's 0700 covers it too.
    const std::string cookie_file = user_folder(data.c_str(), "cookies.sqlite");
    webkit_cookie_manager_set_persistent_storage(cookies, cookie_file.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);

    // With no languages given, WebKit's own choice stands. The list borrows the strings' pointers
    // and must end in null.
    if (!languages.empty()) {
        std::vector<const gchar*> list;
        for (const std::string& language : languages) {
            list.push_back(language.c_str());
        }
        list.push_back(nullptr);
        webkit_web_context_set_preferred_languages(web_context, list.data());
    }

    const std::string scheme(kLocalScheme);
    // The source is kept on the heap because requests come after this function has returned;
    // WebKit calls forget_assets when the registration goes.
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_asset, new AssetSource(std::move(assets)),
                                           forget_assets);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Secure keeps the scheme's content from counting as mixed content; CORS-enabled lets requests
    // from other origins be decided by the CORS rules.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    return web_context;
}

}  // namespace framework
