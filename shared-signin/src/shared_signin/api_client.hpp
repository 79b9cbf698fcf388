#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

// The panel server's sign-in origin of this build (https, no trailing "/").
std::string_view signin_api_origin();

// Where the calls go and whom to trust. Shipped programs always use the built-in
// origin and the system's trust store; a test adds its own certificate as one more
// anchor here, in code, never through the environment.
struct ApiEndpoint {
    std::string origin;
    // A PEM certificate file trusted for this client, in place of the system bundle; empty for none.
    std::string extra_trust_anchor;
};

struct ClientConfig {
    ApiEndpoint endpoint;
    std::chrono::milliseconds connect_timeout{4000};
    std::chrono::milliseconds total_timeout{8000};
    std::string user_agent = "TolviDesktop-Signin/0.1.0";
};

// The client every sign-in call uses: the built-in origin, 4 s to connect, 8 s in all.
ClientConfig signin_client();

// Call once in main before any thread starts; later calls do nothing.
void init_signin_http();

enum class NetError {
    // The server answered 401 or 403.
    Refused,
    // Not sent, not completed before a status, or a status outside 2xx.
    Unavailable,
    // A 2xx whose body is not JSON or lacks what the call needs.
    BadReply,
};

struct ClientSession {
    std::string user_id;
    std::string token;
    std::string refresh_token;
};

struct TokenPair {
    std::string token;
    std::string refresh_token;
};

// POSTs compact JSON to origin + path and judges the reply. A bearer token goes in
// the Authorization header; one with a control byte is refused before anything is sent.
std::expected<nlohmann::json, NetError> post_json(const ClientConfig& client, std::string_view path,
                                                  const nlohmann::json& body,
                                                  std::optional<std::string_view> bearer = std::nullopt);

std::expected<std::string, NetError> mint_ticket(const ClientConfig& client, std::string_view access_token);
std::expected<ClientSession, NetError> client_session(const ClientConfig& client, std::string_view ticket);
std::expected<TokenPair, NetError> refresh_tokens(const ClientConfig& client, std::string_view refresh_token);
// Best effort: the answer and every failure are ignored.
void logout_everywhere(const ClientConfig& client, std::string_view refresh_token);

}  // namespace shared_signin
