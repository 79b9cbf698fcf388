/*
 * Compares the URL parser with Node's on a table of awkward inputs, and pins error texts, origins
 * and the handling of malformed bytes. The table is written to a temporary JSON file, a Node
 * script is given its path and prints the answers, and the main test walks table and answers side
 * by side by index. A null answer means that Node refused the input, so the parser must refuse it
 * too. The main test therefore needs a node program on the path.
 */
#include "base/url.hpp"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct Case {
    std::string input;
    std::string base;  // empty: parsed without a base
};

const std::vector<Case>& cases() {
    // Inputs here must be valid UTF-8, because dump() throws on other bytes when the table is
    // written for Node. Malformed bytes have checks of their own in OriginsAndBytesFromOutside.
    static const std::vector<Case> all = {
        {"https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8", ""},
        {"HTTPS://PANEL.Tolvi.TEST/App", ""},
        {"https:\\\\panel.tolvi.test\\a\\b", ""},
        {"  \thttps://pa\tnel.tolvi\n.test/x\r\n ", ""},
        {"https://user:pa:ss@host/", ""},
        {"https://us@er@host/", ""},
        {"https://@host/", ""},
        {"https://user@/", ""},
        {"https://u%20 ser:p@ss@host/", ""},
        {"http://0x7f.1/", ""},
        {"http://0x7f.0.0.1/", ""},
        {"http://0177.0.0.1/", ""},
        {"http://2130706433/", ""},
        {"http://127.1/", ""},
        {"http://1.2.3.4./", ""},
        {"http://1.2.3.256/", ""},
        {"http://256.1.1.1/", ""},
        {"http://1.2.3.4.5/", ""},
        {"http://4294967296/", ""},
        {"http://0x/", ""},
        {"http://09.1/", ""},
        {"http://a.09/", ""},
        {"http://1.2.3.foo/", ""},
        {"http://[::1]/", ""},
        {"http://[0:0::1]:8080/", ""},
        {"http://[1:0:0:2:0:0:0:3]/", ""},
        {"http://[1:0::0:3]/", ""},
        {"http://[::ffff:192.168.0.1]/", ""},
        {"http://[::1.2.3]/", ""},
        {"http://[1:2:3:4:5:6:7:8:9]/", ""},
        {"http://[::1/", ""},
        {"http://[ABCD::EF]/", ""},
        {"https://BÜCHER.example/", ""},
        {"https://b%C3%BCcher.example/", ""},
        {"https://xn--bcher-kva.example/", ""},
        {"https://XN--BCHER-KVA.example/", ""},
        {"https://xn--zz.example/", ""},
        {"https://faß.de/", ""},
        {"https://ＡＢＣ.com/", ""},
        {"https://a..b./", ""},
        {"https://panel.tolvi.test:443/", ""},
        {"https://panel.tolvi.test:8443/app/terminal", ""},
        {"https://panel.tolvi.test:0443/", ""},
        {"http://h:80/", ""},
        {"https://h:65535/", ""},
        {"https://h:65536/", ""},
        {"https://h:12a/", ""},
        {"https://h:/", ""},
        {"ws://h:443/", ""},
        {"wss://h:443/", ""},
        {"https://h/%zz/%41", ""},
        {"https://h/|^{}`\"<> x", ""},
        {"https://h/a?q=|^{}'\"<> #f|^{}`<> ", ""},
        {"tolvi://h/a?q='", ""},
        {"https://h/a/b/../../../c/./d/%2e%2E/e", ""},
        {"https://h/a/b/..", ""},
        {"https://h/a/.%2e/", ""},
        {"https://h/é?é#é", ""},
        {"tolvi://localhost/index.html", ""},
        {"TOLVI://LocalHost/Index.html?x#y", ""},
        {"tolvi://localhost", ""},
        {"tolvi:/a/../b", ""},
        {"tolvi:////x", ""},
        {"tolvi://h\\x/y\\z", ""},
        {"tolvi://a b/", ""},
        {"tolvi://h:99999/", ""},
        {"javascript:alert(1)", ""},
        {"JavaScript:void 0 # x", ""},
        {"mailto:Someone@Example.com", ""},
        {"data:text/html,<b>hi</b>", ""},
        {"", ""},
        {"   ", ""},
        {"index.html", ""},
        {"//panel.tolvi.test/", ""},
        {"/app", ""},
        {"https://", ""},
        {"https://exa mple.com/", ""},
        {"https://exa%20mple.com/", ""},
        {"https://exa<mple.com/", ""},
        {"https://a%2Fb.com/", ""},
        {"https://%41.com/", ""},
        {"https://h/\x01\x7f", ""},
        {"file:///etc/passwd", ""},
        {"file://localhost/tmp/x", ""},
        {"file:///C|/x/../..", ""},
        {"file://host/share", ""},
        {"../x?y#z", "https://h/a/b/c"},
        {"?q", "https://h/a/b?old#f"},
        {"#frag", "https://h/a/b?old#f"},
        {"\\\\other\\p", "https://h/a/b"},
        {"//other:8443", "https://h/a"},
        {"https:rel", "https://h/a/b"},
        {"https:/x", "https://h/a/b"},
        {"", "https://h/a/b?q#f"},
        {"#x", "javascript:alert(1)"},
        {"x", "javascript:alert(1)"},
        {"c", "tolvi://localhost/a/b"},
        {"x", "file:///C:/a/b"},
        {"/x", "file:///C:/a/b"},
    };
    return all;
}

nlohmann::json node_results() {
    nlohmann::json table = nlohmann::json::array();
    for (const auto& c : cases()) {
        // A missing base travels as JSON null, which keeps it apart from a base given as text.
        table.push_back({{"input", c.input}, {"base", c.base.empty() ? nlohmann::json() : nlohmann::json(c.base)}});
    }
    // Named per process, since other builds may run this test at the same time.
    const std::string path = testing::TempDir() + "url_cases_" + std::to_string(getpid()) + ".json";
    // The temporary stream is closed at the end of this statement, so the table is written out
    // before node starts.
    std::ofstream(path) << table.dump();
    const std::string command = "node " + std::string(TL_SOURCE_DIR) + "/tests/base/url_reference.js '" + path + "'";
    // When popen fails the pointer is null; the loop below then ends at once and pclose is not
    // called.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char chunk[4096];
    for (std::size_t n; pipe && (n = fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) {
        text.append(chunk, n);
    }
    // Node's output has been read to its end by now, so the script no longer needs its input file.
    std::remove(path.c_str());
    if (text.empty()) {
        // ADD_FAILURE records the failure and goes on, which suits a function that returns a
        // value; the ASSERT macros return without one.
        ADD_FAILURE() << "node gave no answer to: " << command;
    }
    // With exceptions off, unreadable text gives a discarded value instead of a throw, and the
    // caller's is_array() check then fails with a message.
    return nlohmann::json::parse(text, nullptr, false);
}

TEST(Url, MatchesNodeOnTrickyInputs) {
    const nlohmann::json expected = node_results();
    // Equal lengths make expected[i] valid for each case below.
    ASSERT_TRUE(expected.is_array() && expected.size() == cases().size()) << "node answered: " << expected.dump();
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const auto& c = cases()[i];
        SCOPED_TRACE("input " + nlohmann::json(c.input).dump() + " base " + c.base);
        std::optional<base::Url> base_url;
        if (!c.base.empty()) {
            base_url = base::parse_url(c.base).value();
        }
        // The pointer refers into base_url, which is declared outside the if block so that it
        // still lives here.
        const auto url = base::parse_url(c.input, base_url ? &*base_url : nullptr);
        const auto& want = expected[i];
        if (want.is_null()) {
            // The streamed href() is evaluated only when the check fails, that is, when a URL does
            // exist.
            EXPECT_FALSE(url.has_value()) << url->href();
            if (!url) {
                EXPECT_FALSE(url.error().empty());
            }
            continue;
        }
        ASSERT_TRUE(url.has_value()) << url.error() << "; node: " << want["href"];
        EXPECT_EQ(url->href(), want["href"].get<std::string>());
        EXPECT_EQ(url->scheme + ":", want["protocol"].get<std::string>());
        EXPECT_EQ(url->host, want["hostname"].get<std::string>());
        EXPECT_EQ(url->port ? std::to_string(*url->port) : "", want["port"].get<std::string>());
        EXPECT_EQ(url->path, want["pathname"].get<std::string>());
        // Node gives an empty search both for no query and for a bare "?", so has_query alone
        // cannot decide here.
        EXPECT_EQ(url->has_query && !url->query.empty() ? "?" + url->query : "", want["search"].get<std::string>());
        EXPECT_EQ(url->has_fragment && !url->fragment.empty() ? "#" + url->fragment : "",
                  want["hash"].get<std::string>());
        if (url->is_special() && url->scheme != "file") {
            EXPECT_EQ(url->origin(), want["origin"].get<std::string>());
        }
    }
}

// Port 65536 is one above the highest port, and 256 does not fit the single byte that the last of
// four IPv4 parts has.
TEST(Url, FailureKindsHaveTheirOwnTexts) {
    EXPECT_EQ(base::parse_url("index.html").error(), "relative URL without a base");
    EXPECT_EQ(base::parse_url("https://h:65536/").error(), "invalid port number");
    EXPECT_EQ(base::parse_url("http://[::1/").error(), "invalid IPv6 address");
    EXPECT_EQ(base::parse_url("http://1.2.3.256/").error(), "invalid IPv4 address");
    EXPECT_EQ(base::parse_url("https://exa mple/").error(), "invalid host character");
    EXPECT_EQ(base::parse_url("https://xn--zz/").error(), "invalid international domain name");
    EXPECT_EQ(base::parse_url("https://").error(), "empty host");
}

TEST(Url, OriginsAndBytesFromOutside) {
    EXPECT_EQ(base::parse_url("https://Panel.Tolvi.Test:443/x").value().origin(), "https://panel.tolvi.test");
    // 443 is the https default and disappears from the origin above, while 8443 stays.
    EXPECT_EQ(base::parse_url("https://h:8443/").value().origin(), "https://h:8443");
    // A scheme that is not special has an opaque origin, written as "null".
    EXPECT_EQ(base::parse_url("tolvi://localhost/index.html").value().origin(), "null");
    // Bytes that are not UTF-8 are read as U+FFFD, as a browser would show them.
    EXPECT_EQ(base::parse_url("https://h/\xFF").value().path, "/%EF%BF%BD");
    EXPECT_FALSE(base::parse_url("https://h\xFF/").has_value());
    EXPECT_FALSE(base::parse_url(std::string_view("https://\xC3\xBC\0x/", 13)).has_value());
}

}  // namespace
