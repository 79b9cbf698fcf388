#include "framework/event_hub.hpp"

#include <gtest/gtest.h>

namespace {

using framework::Listener;
using framework::WebviewListeners;

TEST(EventHub, ListenersFollowListenUnlistenAndClear) {
    framework::EventHub hub;
    const auto main_data = hub.listen("main", "pty-data", 10);
    const auto other_data = hub.listen("tolvi-battle-1", "pty-data", 3);
    const auto main_exit = hub.listen("main", "pty-exit", 11);
    const auto main_data_again = hub.listen("main", "pty-data", 12);

    EXPECT_EQ(hub.listeners("pty-data"),
              (std::vector<WebviewListeners>{{"main", {{main_data, 10}, {main_data_again, 12}}},
                                             {"tolvi-battle-1", {{other_data, 3}}}}));
    EXPECT_EQ(hub.listeners("pty-exit"), (std::vector<WebviewListeners>{{"main", {{main_exit, 11}}}}));
    EXPECT_TRUE(hub.listeners("tolvi://update-progress").empty());

    // An id of another web view or another event removes nothing.
    hub.unlisten("tolvi-battle-1", "pty-data", main_data);
    hub.unlisten("main", "pty-exit", main_data);
    hub.unlisten("main", "pty-data", main_data);
    EXPECT_EQ(hub.listeners("pty-data"), (std::vector<WebviewListeners>{{"main", {{main_data_again, 12}}},
                                                                        {"tolvi-battle-1", {{other_data, 3}}}}));
    EXPECT_EQ(hub.listeners("pty-exit"), (std::vector<WebviewListeners>{{"main", {{main_exit, 11}}}}));

    // A new document in the web view starts with no listeners.
    hub.clear("main");
    EXPECT_EQ(hub.listeners("pty-data"), (std::vector<WebviewListeners>{{"tolvi-battle-1", {{other_data, 3}}}}));
    EXPECT_TRUE(hub.listeners("pty-exit").empty());
}

TEST(EventHub, IdsAreNeverReused) {
    framework::EventHub hub;
    const auto first = hub.listen("main", "pty-data", 1);
    hub.clear("main");
    EXPECT_NE(hub.listen("main", "pty-data", 1), first);
}

}  // namespace
