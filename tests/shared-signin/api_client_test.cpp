/*
 * Checks the client's HTTP calls against a fake panel: which bytes go out, and which value or
 * NetError each reply becomes. One panel serves the whole ApiClient suite, so a test loads the
 * replies it needs, calls with a config that points at the panel, and then reads back the requests
 * the panel recorded. An empty request list shows that a call was turned down before it was sent.
 * The last test needs no panel and covers the text functions that build the browser address.
 */
#include "shared_signin/api_client.hpp"
#include "shared_signin/handoff.hpp"

#include "support/fake_panel.hpp"

#include <gtest/gtest.h>

namespace shared_signin {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class ApiClient : public testing::Test {
protected:
    static void SetUpTestSuite() { panel_ = new test_support::FakePanel(); }
    static void TearDownTestSuite() { delete panel_; }

    // Starts from the real signin_client() values and swaps only the endpoint, so the user agent
    // and panel name under test are the real ones. The panel's certificate goes in as the extra
    // trust anchor, without which the calls fail, as TrustAndProtocolChecksStayOn shows.
    static ClientConfig client() {
        ClientConfig config = signin_client();
        config.endpoint = {panel_->origin(), panel_->certificate()};
        return config;
    }

    static test_support::FakePanel* panel_;
};
test_support::FakePanel* ApiClient::panel_ = nullptr;

// Sixteen characters is the shortest ticket these tests see accepted; one of 15 is a BadReply
// below.
const std::string kTicket16 = "0123456789abcdef";

TEST_F(ApiClient, RequestsAreByteExact) {
    // The session reply has an empty token and an unknown field, and both must be tolerated.
    panel_->script({{"/api/sso/ticket", {{{"status", 200}, {"json", {{"ticket", kTicket16}}}}}},
                    {"/api/sso/client-session",
                     {{{"status", 200},
                       {"json", {{"user", {{"id", "u1"}}}, {"token", ""}, {"refreshToken", "r"}, {"extra", 1}}}}}},
                    {"/api/auth/refresh", {{{"status", 200}, {"json", {{"token", "a2"}, {"refreshToken", "r2"}}}}}},
                    {"/api/auth/logout", {{{"status", 500}, {"json", nullptr}}}}});
    EXPECT_EQ(mint_ticket(client(), "acc ess"), kTicket16);
    // The quote has to arrive escaped in the JSON body, as ti\"cket.
    const auto session = client_session(client(), "ti\"cket");
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->user_id, "u1");
    EXPECT_EQ(session->token, "");
    EXPECT_EQ(session->refresh_token, "r");
    const auto pair = refresh_tokens(client(), "rt");
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->token, "a2");
    EXPECT_EQ(pair->refresh_token, "r2");
    logout_everywhere(client(), "rt");

    const auto seen = panel_->requests();
    // Must stop the test on a mismatch, because the loop below indexes expected by the number of
    // requests seen.
    ASSERT_EQ(seen.size(), 4U);
    // Bodies are compared as text, so key order and the absence of spaces count too.
    const std::pair<std::string, std::string> expected[] = {
        {"/api/sso/ticket", R"({"panel":"fenlo-desktop"})"},
        {"/api/sso/client-session", R"({"ticket":"ti\"cket"})"},
        {"/api/auth/refresh", R"({"refreshToken":"rt"})"},
        {"/api/auth/logout", R"({"everywhere":true,"refreshToken":"rt"})"},
    };
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i]["method"], "POST");
        EXPECT_EQ(seen[i]["path"], expected[i].first);
        EXPECT_EQ(seen[i]["body"], expected[i].second);
        EXPECT_EQ(seen[i]["headers"]["content-type"], "application/json");
        EXPECT_EQ(seen[i]["headers"]["user-agent"], "TolviDesktop-Signin/0.1.0");
        // Only the ticket call, at index 0, sends an access token in a header; the other three
        // carry their secret in the body.
        EXPECT_EQ(seen[i]["headers"].contains("authorization"), i == 0);
    }
    EXPECT_EQ(seen[0]["headers"]["authorization"], "Bearer acc ess");
}

TEST_F(ApiClient, StatusesAndRepliesAreJudged) {
    struct Case {
        json reply;
        std::expected<std::string, NetError> expected;
    };
    // The refused statuses still carry a good ticket, so a client that looked at the body first
    // would fail here. 401 and 403 mean Refused, the other non-success statuses Unavailable, and a
    // success status with an unusable body BadReply. 201 counts as success.
    const Case cases[] = {
        {{{"status", 401}, {"json", {{"ticket", kTicket16}}}}, std::unexpected(NetError::Refused)},
        {{{"status", 403}, {"json", {{"ticket", kTicket16}}}}, std::unexpected(NetError::Refused)},
        {{{"status", 404}, {"json", {{"ticket", kTicket16}}}}, std::unexpected(NetError::Unavailable)},
        {{{"status", 500}, {"json", {{"ticket", kTicket16}}}}, std::unexpected(NetError::Unavailable)},
        {{{"status", 503}, {"json", {{"ticket", kTicket16}}}}, std::unexpected(NetError::Unavailable)},
        {{{"status", 302}, {"json", {{"ticket", kTicket16}}}, {"headers", {{"Location", "https://localhost:1/x"}}}},
         std::unexpected(NetError::Unavailable)},
        {{{"status", 200}, {"body", "ok"}}, std::unexpected(NetError::BadReply)},
        {{{"status", 200}, {"json", json::array()}}, std::unexpected(NetError::BadReply)},
        {{{"status", 200}, {"json", json::object()}}, std::unexpected(NetError::BadReply)},
        {{{"status", 200}, {"json", {{"ticket", std::string(15, 't')}}}}, std::unexpected(NetError::BadReply)},
        {{{"status", 200}, {"json", {{"ticket", 12345}}}}, std::unexpected(NetError::BadReply)},
        {{{"status", 201}, {"json", {{"ticket", kTicket16}}}}, kTicket16},
    };
    for (const auto& c : cases) {
        panel_->script({{"/api/sso/ticket", {c.reply}}});
        EXPECT_EQ(mint_ticket(client(), "a"), c.expected) << c.reply.dump();
    }
    // The flag says whether the reply is accepted. Fields must be present and of the right type,
    // and the user id must not be empty, yet empty token and refreshToken strings pass.
    const std::pair<json, bool> sessions[] = {
        {{{"user", {{"id", ""}}}, {"token", "t"}, {"refreshToken", "r"}}, false},
        {{{"user", "u1"}, {"token", "t"}, {"refreshToken", "r"}}, false},
        {{{"user", {{"id", "u1"}}}, {"refreshToken", "r"}}, false},
        {{{"user", {{"id", "u1"}}}, {"token", "t"}, {"refreshToken", 1}}, false},
        {{{"user", {{"id", "u1"}}}, {"token", ""}, {"refreshToken", ""}}, true},
    };
    for (const auto& [reply, accepted] : sessions) {
        panel_->reply("/api/sso/client-session", 200, reply);
        const auto session = client_session(client(), kTicket16);
        EXPECT_EQ(session.has_value(), accepted) << reply.dump();
        if (!accepted) {
            EXPECT_EQ(session.error(), NetError::BadReply);
        }
    }
}

TEST_F(ApiClient, ControlBytesAreNeverSent) {
    panel_->reply("/api/sso/ticket", 200, {{"ticket", kTicket16}});
    // A newline would end the Authorization header and start another one. The panel has a good
    // ticket ready, so Unavailable can only come from the client's own check.
    EXPECT_EQ(mint_ticket(client(), "a\nX-Injected: 1"), std::unexpected(NetError::Unavailable));
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // at "a" and be sent.
    EXPECT_EQ(mint_ticket(client(), std::string("a\0b", 3)), std::unexpected(NetError::Unavailable));
    EXPECT_EQ(mint_ticket(client(), "a\x7f"), std::unexpected(NetError::Unavailable));
    // The ticket travels in a JSON body, where these bytes could be escaped, but it is refused all
    // the same.
    EXPECT_EQ(client_session(client(), "t\r\n").error(), NetError::Unavailable);
    // Has to come before the tab call below, which does reach the panel.
    EXPECT_TRUE(panel_->requests().empty());
    EXPECT_EQ(mint_ticket(client(), "a\tb"), kTicket16);
}

TEST_F(ApiClient, StallBeforeTheStatusIsUnavailableAndInTheBodyABadReply) {
    ClientConfig quick = client();
    // Short enough to run out during the delay and the stall scripted below, so the timeout
    // decides both results.
    quick.total_timeout = 700ms;
    panel_->script({{"/api/sso/ticket", {{{"status", 200}, {"json", {{"ticket", kTicket16}}}, {"delay", 2}}}}});
    EXPECT_EQ(mint_ticket(quick, "a"), std::unexpected(NetError::Unavailable));
    panel_->script({{"/api/sso/ticket", {{{"status", 200}, {"json", {{"ticket", kTicket16}}}, {"stall", 2}}}}});
    EXPECT_EQ(mint_ticket(quick, "a"), std::unexpected(NetError::BadReply));
}

TEST_F(ApiClient, TrustAndProtocolChecksStayOn) {
    panel_->reply("/api/sso/ticket", 200, {{"ticket", kTicket16}});
    ClientConfig system_trust = client();
    // Without the extra anchor the panel's certificate is not trusted, so the call fails before
    // any request.
    system_trust.endpoint.extra_trust_anchor.clear();
    EXPECT_EQ(mint_ticket(system_trust, "a"), std::unexpected(NetError::Unavailable));
    ClientConfig plain = client();
    plain.endpoint.origin = "http://localhost:" + std::to_string(panel_->port());
    EXPECT_EQ(mint_ticket(plain, "a"), std::unexpected(NetError::Unavailable));
    EXPECT_TRUE(panel_->requests().empty());

    test_support::FakePanel elsewhere("wrong-host");
    elsewhere.reply("/api/sso/ticket", 200, {{"ticket", kTicket16}});
    ClientConfig wrong_name = client();
    // This certificate is given as the trust anchor, which leaves the host name as the reason to
    // refuse it.
    wrong_name.endpoint = {elsewhere.origin(), elsewhere.wrong_host_certificate()};
    EXPECT_EQ(mint_ticket(wrong_name, "a"), std::unexpected(NetError::Unavailable));
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(Handoff, AddressesAreBuiltByteForByte) {
    // Letters, digits and -._~ stay; other bytes are encoded one by one in upper-case hex, so the
    // two-byte é becomes %C3%A9.
    EXPECT_EQ(percent_encode("aZ09-._~ /\xc3\xa9"), "aZ09-._~%20%2F%C3%A9");
    // Scheme and host go, query and fragment stay, and the result starts with exactly one slash. A
    // path left as "//a" would be read by a browser as host "a".
    const std::pair<std::string, std::string> paths[] = {
        {"https://h/app/x?y=1#z", "/app/x?y=1#z"},
        {"https://h", "/"},
        {"https://h?q", "/?q"},
        {"https://h#f", "/#f"},
        {"https://h//a", "/a"},
        {"https://h///a", "/a"},
        {"plain/p", "/p"},
        {"  https://h/p \n", "/p"},
        {"plain", "/"},
    };
    for (const auto& [address, path] : paths) {
        EXPECT_EQ(next_path(address), path) << address;
    }
    // The path is encoded whole, so its own ? and = cannot be taken for part of the outer query.
    EXPECT_EQ(session_url("t k", "/app/x?y=1"),
              std::string(signin_api_origin()) + "/api/sso/session?ticket=t%20k&next=%2Fapp%2Fx%3Fy%3D1");
}

}  // namespace
}  // namespace shared_signin
