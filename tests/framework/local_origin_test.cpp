/*
 * Checks the rules that decide whether a URL belongs to the application's own pages, how a page
 * name becomes a URL and a request path becomes an asset path, and when two URLs share an origin.
 */
#include "framework/local_origin.hpp"

#include <gtest/gtest.h>

namespace {

// The scheme matches in either case, but the host must be exactly `localhost` in lower case. The
// same host over http or https is not local.
TEST(LocalOrigin, OnlyOurSchemeAndHostAreLocal) {
    const struct {
        const char* url;
        bool local;
    } cases[] = {
        {"tolvi://localhost/index.html", true},
        {"TOLVI://localhost/splash.html", true},
        {"tolvi://localhost/", true},
        {"tolvi://LOCALHOST/index.html", false},
        {"tolvi://elsewhere/index.html", false},
        {"http://localhost/index.html", false},
        {"https://localhost/index.html", false},
        {"http://127.0.0.1:8080/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(framework::is_local_url(c.url), c.local) << c.url;
    }
    EXPECT_EQ(framework::local_page_url("index.html"), "tolvi://localhost/index.html");
}

TEST(LocalOrigin, TheBareOriginIsTheMainPage) {
    EXPECT_EQ(framework::local_asset_path("/"), "/index.html");
    EXPECT_EQ(framework::local_asset_path(""), "/index.html");
    EXPECT_EQ(framework::local_asset_path("/style.css"), "/style.css");
    // Only the empty path and a single slash become the main page; two slashes are passed on
    // unchanged.
    EXPECT_EQ(framework::local_asset_path("//"), "//");
}

// Host names compare without regard to case, and a port left out equals the scheme's default, so
// https with 443 matches https without a port, while 8443 does not. A text that is no URL shares
// an origin with nothing.
TEST(LocalOrigin, SameOriginComparesSchemeHostAndPort) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"tolvi://localhost/index.html", "tolvi://localhost/other.html#x", true},
        {"https://panel.tolvi.test/a", "https://PANEL.tolvi.test:443/b?q", true},
        {"https://panel.tolvi.test/", "https://panel.tolvi.test:8443/", false},
        {"https://panel.tolvi.test/", "http://panel.tolvi.test/", false},
        {"https://panel.tolvi.test/", "https://evil.test/", false},
        {"tolvi://localhost/", "https://localhost/", false},
        {"https://panel.tolvi.test/", "not a url", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(framework::same_origin(c.a, c.b), c.same) << c.a << " " << c.b;
    }
}

}  // namespace
