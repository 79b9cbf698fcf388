#include "main/offline_page.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

TEST(ScriptStringLiteral, KeepsTheValueAndCannotLeaveTheScript) {
    const std::string cases[] = {
        "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8",
        "https://x.test/\"quoted\"",
        "https://x.test/back\\slash",
        "https://x.test/line\nbreak\r\t",
        "https://x.test/</script><script>x()</script>",
        "https://x.test/<!--",
        "https://x.test/\u2028\u2029",
        "https://x.test/\u00e9\U0001F4E1",
    };
    for (const std::string& value : cases) {
        const std::string literal = shell::script_string_literal(value);
        SCOPED_TRACE(literal);
        EXPECT_EQ(nlohmann::json::parse(literal), value);
        EXPECT_EQ(literal.find_first_of("<>\n\r"), std::string::npos);
        EXPECT_EQ(literal.find("\u2028"), std::string::npos);
        EXPECT_EQ(literal.find("\u2029"), std::string::npos);
    }
    EXPECT_EQ(shell::script_string_literal("a&b"), "\"a&b\"");
}

TEST(HtmlEscape, ReplacesTheFourMarkupCharacters) {
    EXPECT_EQ(shell::html_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    EXPECT_EQ(shell::html_escape("&lt;"), "&amp;lt;");
}

TEST(OfflinePage, FillsTitleCodeAndRetryAddress) {
    const std::string html = shell::offline_page_html("<System> & \"Monitor\"", 13,
                                                      "https://panel.tolvi.test/app/a?x=1&y=\"2\"");
    const std::string title = "&lt;System&gt; &amp; &quot;Monitor&quot;";
    EXPECT_NE(html.find("<title>" + title + "</title>"), std::string::npos);
    EXPECT_NE(html.find("<h1>" + title + "</h1>"), std::string::npos);
    EXPECT_NE(html.find("<small>کدِ خطا · error 13</small>"), std::string::npos);
    EXPECT_NE(html.find("var U=\"https://panel.tolvi.test/app/a?x=1&y=\\\"2\\\"\";"), std::string::npos);
    EXPECT_NE(html.find("setInterval(go,10000)"), std::string::npos);
    EXPECT_EQ(html.rfind("<script>"), html.find("<script>"));
}

TEST(LoadErrorStatus, MapsLoadFailuresToTheirStatus) {
    struct Case {
        GQuark domain;
        int code;
        int status;
    };
    const Case cases[] = {
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, 13},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, 13},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_INTERNAL, 0},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, 12},
        {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, 7},
        {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, 6},
        {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, 6},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, 10},
        {G_IO_ERROR, G_IO_ERROR_BROKEN_PIPE, 10},
        {G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, 11},
        {G_IO_ERROR, G_IO_ERROR_FAILED, 0},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, shell::kLoadCancelled},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, 0},
        {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, shell::kLoadCancelled},
        {WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, shell::kLoadCancelled},
        {G_IO_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::load_error_status(c.domain, c.code), c.status) << g_quark_to_string(c.domain) << " " << c.code;
    }
}

TEST(TlsErrorStatus, NamesTheCertificateFault) {
    EXPECT_EQ(shell::tls_error_status(G_TLS_CERTIFICATE_BAD_IDENTITY | G_TLS_CERTIFICATE_EXPIRED), 1);
    EXPECT_EQ(shell::tls_error_status(G_TLS_CERTIFICATE_EXPIRED), 2);
    EXPECT_EQ(shell::tls_error_status(G_TLS_CERTIFICATE_REVOKED), 4);
    EXPECT_EQ(shell::tls_error_status(G_TLS_CERTIFICATE_UNKNOWN_CA), 5);
}

}  // namespace
