#include "main/webview_env.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(WebviewEnv, SetsOnlyVariablesThatAreNotSet) {
    ::unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "", 1);
    ASSERT_TRUE(shell::set_webview_environment());
    EXPECT_EQ(std::string(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")), "1");
    EXPECT_EQ(std::string(std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE")), "");

    ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "0", 1);
    ASSERT_TRUE(shell::set_webview_environment());
    EXPECT_EQ(std::string(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")), "0");
}

}  // namespace
