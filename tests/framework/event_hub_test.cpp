/*
 * Checks the hub that knows which web view listens to which event, and which pages still hold an
 * event they were handed. A sender passes a shared hold to hand() for each page; the page's share
 * ends with taken(), with clear(), or when look_for_lag() finds its oldest event past the bound.
 * The tests pass in the times themselves, counted from one start, so they never sleep. A weak
 * pointer on the hold shows when the last share is gone.
 */
#include "framework/event_hub.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;
using framework::EventHub;
using framework::Listener;
using framework::WebviewListeners;

TEST(EventHub, ListenersFollowListenUnlistenAndClear) {
    framework::EventHub hub;
    // The number given to listen comes back beside the id the hub returns: this listener is later
    // found as the pair of main_data and 10.
    const auto main_data = hub.listen("main", "pty-data", 10);
    const auto other_data = hub.listen("tolvi-battle-1", "pty-data", 3);
    const auto main_exit = hub.listen("main", "pty-exit", 11);
    const auto main_data_again = hub.listen("main", "pty-data", 12);

    // Listeners are grouped by web view, and within one they stand in the order they were added,
    // here 10 before 12.
    EXPECT_EQ(hub.listeners("pty-data"),
              (std::vector<WebviewListeners>{{"main", {{main_data, 10}, {main_data_again, 12}}},
                                             {"tolvi-battle-1", {{other_data, 3}}}}));
    EXPECT_EQ(hub.listeners("pty-exit"), (std::vector<WebviewListeners>{{"main", {{main_exit, 11}}}}));
    EXPECT_TRUE(hub.listeners("tolvi://update-progress").empty());

    // An id of another web view or another event removes nothing.
    hub.unlisten("tolvi-battle-1", "pty-data", main_data);
    hub.unlisten("main", "pty-exit", main_data);
    // Web view, event and id all match here, so this one goes, and the other listener of the same
    // page and event stays.
    hub.unlisten("main", "pty-data", main_data);
    EXPECT_EQ(hub.listeners("pty-data"), (std::vector<WebviewListeners>{{"main", {{main_data_again, 12}}},
                                                                        {"tolvi-battle-1", {{other_data, 3}}}}));
    EXPECT_EQ(hub.listeners("pty-exit"), (std::vector<WebviewListeners>{{"main", {{main_exit, 11}}}}));

    // A new document in the web view starts with no listeners.
    hub.clear("main");
    EXPECT_EQ(hub.listeners("pty-data"), (std::vector<WebviewListeners>{{"tolvi-battle-1", {{other_data, 3}}}}));
    EXPECT_TRUE(hub.listeners("pty-exit").empty());
}

// If clear() started the ids over, a late unlisten from the old document could remove a listener
// of the new one.
TEST(EventHub, IdsAreNeverReused) {
    framework::EventHub hub;
    const auto first = hub.listen("main", "pty-data", 1);
    hub.clear("main");
    EXPECT_NE(hub.listen("main", "pty-data", 1), first);
}

// A sender's event: whether every page has let go of it.
struct SentEvent {
    // Must be declared before watch, which is initialised from it. The test resets its own share
    // after handing the event out; until then let_go() cannot become true.
    framework::Hold hold = std::make_shared<int>(0);
    std::weak_ptr<const void> watch = hold;

    bool let_go() const { return watch.expired(); }
};

// Two pages are handed the same events under a bound of one second. Main runs its events in time
// and private-w2 does not, and the delay of one must neither keep the sender waiting past the
// bound nor cost the other page its events.
TEST(EventHub, APageThatHoldsAnEventPastTheBoundHoldsOnlyItself) {
    EventHub hub(1s);
    const auto start = EventHub::Clock::now();
    SentEvent first;
    const auto main_first = hub.hand("main", first.hold, start);
    const auto busy_first = hub.hand("private-w2", first.hold, start);
    first.hold.reset();
    // hand() returns the number that taken() needs later, or nothing when the page is refused.
    ASSERT_TRUE(main_first && busy_first);
    hub.taken("main", *main_first);
    EXPECT_FALSE(first.let_go());

    // Short of the bound the busy page still holds the sender.
    EXPECT_TRUE(hub.look_for_lag(start + 999ms));
    EXPECT_FALSE(first.let_go());
    SentEvent second;
    const auto main_second = hub.hand("main", second.hold, start + 999ms);
    const auto busy_second = hub.hand("private-w2", second.hold, start + 999ms);
    second.hold.reset();
    ASSERT_TRUE(main_second && busy_second);

    // Past it, the busy page lets go of all it holds, and is handed nothing more.
    EXPECT_TRUE(hub.look_for_lag(start + 1000ms));
    EXPECT_TRUE(first.let_go());
    // The busy page gave up its share of the second event too, though that was handed over just 1
    // ms before. What keeps it alive is main's share.
    EXPECT_FALSE(second.let_go());
    hub.taken("main", *main_second);
    EXPECT_TRUE(second.let_go());
    SentEvent third;
    EXPECT_FALSE(hub.hand("private-w2", third.hold, start + 1100ms));
    const auto main_third = hub.hand("main", third.hold, start + 1100ms);
    ASSERT_TRUE(main_third);
    hub.taken("main", *main_third);
    // Main has taken everything and the busy page was stripped of its holds, so nothing is left to
    // watch and the result is false.
    EXPECT_FALSE(hub.look_for_lag(start + 5s));

    // Once it has run one of what it had it is still behind; once it has run all, it is handed again.
    hub.taken("private-w2", *busy_first);
    EXPECT_FALSE(hub.hand("private-w2", third.hold, start + 6s));
    hub.taken("private-w2", *busy_second);
    EXPECT_TRUE(hub.hand("private-w2", third.hold, start + 6s));
}

// The second event is handed over 600 ms after the first. Once the first has run, the bound counts
// from there: at 1400 ms the second is 800 ms old and fine, at 1600 ms it is 1000 ms old and the
// page lags.
TEST(EventHub, TheBoundRunsFromTheOldestEventNotYetRun) {
    struct Case {
        const char* what;
        bool ran_first;  // of two events, handed 600 ms apart
        std::chrono::milliseconds looked_at;
        bool lags;
    };
    for (const Case& c : {
             Case{"ran nothing, just short of the bound", false, 999ms, false},
             Case{"ran nothing, at the bound", false, 1000ms, true},
             Case{"ran the first, the second is young", true, 1400ms, false},
             Case{"ran the first, the second is old", true, 1600ms, true},
         }) {
        EventHub hub(1s);
        const auto start = EventHub::Clock::now();
        SentEvent first;
        SentEvent second;
        const auto one = hub.hand("main", first.hold, start);
        const auto two = hub.hand("main", second.hold, start + 600ms);
        first.hold.reset();
        second.hold.reset();
        ASSERT_TRUE(one && two);
        if (c.ran_first) {
            hub.taken("main", *one);
        }
        hub.look_for_lag(start + c.looked_at);
        // The second event is the one to watch. At 1000 ms it is only 400 ms old, yet it goes
        // together with the first, because a lagging page loses all it holds.
        EXPECT_EQ(second.let_go(), c.lags) << c.what;
        // The other sign of lag: a page past the bound is refused a new event, and a page within
        // it is handed one.
        EXPECT_EQ(!hub.hand("main", std::make_shared<int>(0), start + c.looked_at), c.lags) << c.what;
    }
}

// One clear() drops both the listeners of the page and its holds, so a page that reloads does not
// keep a sender waiting until the bound.
TEST(EventHub, ADocumentThatGoesLetsGoOfWhatItHeld) {
    EventHub hub(1s);
    const auto start = EventHub::Clock::now();
    hub.listen("main", "pty-data", 1);
    SentEvent held;
    const auto number = hub.hand("main", held.hold, start);
    held.hold.reset();
    ASSERT_TRUE(number);
    hub.clear("main");
    EXPECT_TRUE(held.let_go());
    EXPECT_TRUE(hub.listeners("pty-data").empty());
    EXPECT_FALSE(hub.look_for_lag(start + 10s));
    // What the old document runs late counts for nothing in the new one.
    SentEvent next;
    const auto handed = hub.hand("main", next.hold, start + 10s);
    next.hold.reset();
    // The number belongs to the document that is gone. If numbering began again after clear(),
    // this late report could match the new event and release it too early.
    hub.taken("main", *number);
    EXPECT_TRUE(handed);
    EXPECT_FALSE(next.let_go());
}

}  // namespace
