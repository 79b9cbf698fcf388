/*
 * Posts JSON to the sign-in API over libcurl and turns each reply into a typed result or a
 * NetError. post_json does the transport, the status check and the parsing; the calls built on it
 * pick out the fields they need and answer BadReply when one is missing. Each request has its own
 * handle and blocks its thread until the reply or a time-out. The calls share only libcurl's
 * global set-up.
 */
#include "shared_signin/api_client.hpp"

#include "base/expected.hpp"
#include "base/json_text.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#ifndef TL_SIGNIN_API_ORIGIN
#error "TL_SIGNIN_API_ORIGIN is a build setting"
#endif

namespace shared_signin {
namespace {

// Replies of the sign-in API are small; a bigger one is not one of them.
constexpr std::size_t kReplyCap = 1 << 20;

// Deleters for unique_ptr, so each early return in post_json frees the handle and the header list.
struct EasyFree {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl passes header values through as they are, so a CR or LF would start a header of its own.
bool has_control_byte(std::string_view text) {
    return std::ranges::any_of(text, [](char c) {
        // As a signed char, a byte of 0x80 or more would be negative and count as a control byte.
        // Tab is let through, being allowed inside a header value.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// libcurl calls this for each piece of the body as it arrives. Returning fewer bytes than were
// given makes it abort the transfer, so a reply may grow to exactly 1,048,576 bytes and no
// further. post_json then reports a 2xx reply as BadReply.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* sink) {
    auto& body = *static_cast<std::string*>(sink);
    const std::size_t bytes = size * count;
    if (body.size() + bytes > kReplyCap) {
        return 0;
    }
    body.append(data, bytes);
    return bytes;
}

// The pointer leads into the given object, so the reply has to outlive it. A member of another
// type counts as missing.
const nlohmann::json* string_member(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? &*found : nullptr;
}

}  // namespace

std::string_view signin_api_origin() {
    return TL_SIGNIN_API_ORIGIN;
}

ClientConfig signin_client() {
    ClientConfig client;
    client.endpoint.origin = std::string(signin_api_origin());
    return client;
}

// Runs the global set-up once even when several threads post at the same time; later calls return
// at once.
void init_signin_http() {
    static std::once_flag once;
    std::call_once(once, [] { (void)curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::expected<nlohmann::json, NetError> post_json(const ClientConfig& client, std::string_view path,
                                                  const nlohmann::json& body, std::optional<std::string_view> bearer) {
    // Refused before anything is sent, and reported like a failed connection.
    if (bearer && has_control_byte(*bearer)) {
        return std::unexpected(NetError::Unavailable);
    }
    init_signin_http();
    std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    if (!easy) {
        return std::unexpected(NetError::Unavailable);
    }
    const std::string url = client.endpoint.origin + std::string(path);
    const std::string payload = base::to_json_text(body);
    std::unique_ptr<curl_slist, ListFree> headers;
    const auto add_header = [&headers](const std::string& line) {
        // Append returns the head of the list, which is the same node once the list is not empty.
        // The old pointer is therefore released before the reset, which would otherwise free the
        // list it is taking over. On failure the result is null and the old list stays owned.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown != nullptr) {
            (void)headers.release();
            headers.reset(grown);
        }
        return grown != nullptr;
    };
    // An empty Expect keeps libcurl from waiting for "100 Continue" on long bodies.
    bool built = add_header("Content-Type: application/json") && add_header("Expect:");
    if (bearer) {
        built = built && add_header("Authorization: Bearer " + std::string(*bearer));
    }
    if (!built) {
        return std::unexpected(NetError::Unavailable);
    }
    // libcurl keeps only pointers to the payload, the header list and this string, so all three
    // must live until the transfer is over.
    std::string reply;
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Redirects are not followed, so a token is never sent on to another address.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // With https as the only scheme, an origin with plain http fails and sends nothing.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Keeps libcurl from using signals for its time-outs, which would be a hazard in a program
    // with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(client.connect_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(client.total_timeout.count()));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, client.user_agent.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, payload.c_str());
    // With the length given, libcurl does not have to search the payload for its end.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    // An empty path leaves libcurl's own default certificates in use.
    if (!client.endpoint.extra_trust_anchor.empty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, client.endpoint.extra_trust_anchor.c_str());
    }
    const CURLcode sent = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // The status is judged before the transfer result. A 401 whose body breaks off is still
    // Refused, and a connection that never got a reply has status 0 and ends as Unavailable below.
    if (status == 401 || status == 403) {
        return std::unexpected(NetError::Refused);
    }
    if (status < 200 || status > 299) {
        return std::unexpected(NetError::Unavailable);
    }
    // A 2xx whose body did not arrive whole (a stall past the time-out, an oversized reply).
    if (sent != CURLE_OK) {
        return std::unexpected(NetError::BadReply);
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    // An empty body is malformed too. Any kind of JSON value passes, which is why the callers test
    // for an object.
    auto value = nlohmann::json::parse(reply, nullptr, false);
    if (value.is_discarded()) {
        return std::unexpected(NetError::BadReply);
    }
    return value;
}

// Trades the access token, sent as the bearer, for a ticket. A ticket shorter than 16 bytes is
// treated as a bad reply.
std::expected<std::string, NetError> mint_ticket(const ClientConfig& client, std::string_view access_token) {
    auto reply = post_json(client, "/api/sso/ticket", {{"panel", "fenlo-desktop"}}, access_token);
    if (!reply) {
        return base::error_of(reply);
    }
    const auto* ticket = reply->is_object() ? string_member(*reply, "ticket") : nullptr;
    if (ticket == nullptr || ticket->get_ref<const std::string&>().size() < 16) {
        return std::unexpected(NetError::BadReply);
    }
    return ticket->get<std::string>();
}

// Redeems a ticket without a bearer, as the ticket in the body is the only credential sent.
std::expected<ClientSession, NetError> client_session(const ClientConfig& client, std::string_view ticket) {
    if (has_control_byte(ticket)) {
        return std::unexpected(NetError::Unavailable);
    }
    auto reply = post_json(client, "/api/sso/client-session", {{"ticket", std::string(ticket)}});
    if (!reply) {
        return base::error_of(reply);
    }
    if (!reply->is_object()) {
        return std::unexpected(NetError::BadReply);
    }
    // The id lies one level down, as in {"user":{"id":"u1"},"token":"t","refreshToken":"r"}. It
    // must not be empty, while the two tokens only have to be strings.
    const auto user = reply->find("user");
    const auto* id = user != reply->end() && user->is_object() ? string_member(*user, "id") : nullptr;
    const auto* token = string_member(*reply, "token");
    const auto* refresh = string_member(*reply, "refreshToken");
    if (id == nullptr || id->get_ref<const std::string&>().empty() || token == nullptr || refresh == nullptr) {
        return std::unexpected(NetError::BadReply);
    }
    return ClientSession{id->get<std::string>(), token->get<std::string>(), refresh->get<std::string>()};
}

// Both tokens must be in the reply, so the caller gets a whole pair or an error and never half of
// one.
std::expected<TokenPair, NetError> refresh_tokens(const ClientConfig& client, std::string_view refresh_token) {
    auto reply = post_json(client, "/api/auth/refresh", {{"refreshToken", std::string(refresh_token)}});
    if (!reply) {
        return base::error_of(reply);
    }
    const auto* token = reply->is_object() ? string_member(*reply, "token") : nullptr;
    const auto* refresh = reply->is_object() ? string_member(*reply, "refreshToken") : nullptr;
    if (token == nullptr || refresh == nullptr) {
        return std::unexpected(NetError::BadReply);
    }
    return TokenPair{token->get<std::string>(), refresh->get<std::string>()};
}

// The outcome is dropped, so the caller cannot tell whether the server took the request. The call
// still waits for the reply or the time-out.
void logout_everywhere(const ClientConfig& client, std::string_view refresh_token) {
    (void)post_json(client, "/api/auth/logout", {{"everywhere", true}, {"refreshToken", std::string(refresh_token)}});
}

}  // namespace shared_signin
