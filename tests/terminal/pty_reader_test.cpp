/*
 * Runs small scripts as a session's shell and checks the pty-data and pty-exit events that reach a
 * recording host, then checks the cutting of pending text by itself. Bytes go from the script
 * through the terminal to the session's reader, which turns them into text events and ends with
 * pty-exit. The tests therefore wait for that exit before they compare the whole output. The flood
 * test swaps in a host that withholds its callbacks, to see the reader stop and go on.
 */
#include "terminal/pty_reader.hpp"

#include "support/path_script.hpp"
#include "support/recording_host.hpp"
#include "terminal/session_commands.hpp"
#include "terminal/spawn_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using test_support::Event;
using test_support::RecordingHost;

// The page address handed to spawn and kill; the gate lets calls from it through.
constexpr std::string_view kTerminalApp = "https://panel.tolvi.test/app/terminal";

// Runs the script as the session's shell and answers every event of the session.
std::vector<Event> events_of(const std::string& script) {
    const test_support::PathScript shell("shell", script);
    const auto recorded = test_support::recorded_app();
    terminal::SessionTable table;
    const auto spawned = terminal::spawn_session(*recorded.app, table, shell.folder() + "/shell", std::nullopt,
                                                 std::nullopt, std::nullopt, kTerminalApp);
    // A fatal ASSERT needs a function that returns void, so the check is an EXPECT and the early
    // return below does the stopping.
    EXPECT_TRUE(spawned.has_value()) << spawned.error();
    if (!spawned) {
        return {};
    }
    const auto id = spawned->at("id").get<std::uint32_t>();
    // The wait comes before the kill, so that the script runs to its end and its whole output is
    // recorded.
    auto events = recorded.host->wait_exit(id);
    (void)terminal::pty_kill(table, id, kTerminalApp);
    return events;
}

TEST(PtyReader, ACharacterSplitAcrossReadsArrivesWhole) {
    // The pause makes the first byte a read of its own.
    const auto events = events_of(
        "printf 'a\\303'; sleep 0.3; printf '\\251'; sleep 0.3; printf '\\303'; sleep 0.3; printf '\\251b'");
    // The expected text is split before the b because b is a hex digit and would otherwise be
    // taken into the escape in front of it.
    EXPECT_EQ(RecordingHost::output(events),
              "a\xC3\xA9\xC3\xA9"
              "b");
    // Four reads and the exit. The first read sends "a" and keeps the byte C3 back, the second
    // completes the character with A9, the third holds only C3 and so sends an empty text, and the
    // fourth sends the completed character together with the b.
    ASSERT_EQ(events.size(), 5U);
    EXPECT_EQ(events[0].payload, (nlohmann::json{{"data", "a"}, {"id", 1}}));
    EXPECT_EQ(events[1].payload.at("data"), "\xC3\xA9");
    EXPECT_EQ(events[2].payload.at("data"), "");
    EXPECT_EQ(events[3].payload.at("data"),
              "\xC3\xA9"
              "b");
    EXPECT_EQ(events[4].name, "pty-exit");
    EXPECT_EQ(events[4].payload, (nlohmann::json{{"id", 1}}));
}

TEST(PtyReader, IllFormedBytesAreReplacedAtOnceAndACutOffTailIsDroppedAtTheEnd) {
    // Octal 355 240 200 is ED A0 80, the form of a surrogate, which UTF-8 forbids, so each of its
    // three bytes becomes a U+FFFD of its own; 377 is FF, which never occurs in UTF-8. The closing
    // 342 202 begins a three-byte character whose last byte never comes, so nothing is sent for
    // it.
    const auto events = events_of("printf 'x\\355\\240\\200y\\377'; sleep 0.3; printf 'z\\342\\202'");
    EXPECT_EQ(RecordingHost::output(events), "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy\xEF\xBF\xBDz");
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "pty-exit");
}

// Holds back the pages' "taken" of every event until the test lets them go.
class HoldingHost final : public RecordingHost {
public:
    // The callback is stored before the event is recorded, so once a test can see an event,
    // let_go() can already release its callback.
    void emit_then(std::string event, nlohmann::ordered_json payload, std::move_only_function<void()> taken) override {
        {
            std::lock_guard lock(mutex_);
            held_.push_back(std::move(taken));
        }
        emit(std::move(event), std::move(payload));
    }
    // The callbacks are swapped out under the lock and called after it is released. A callback
    // that led to another emit_then() on this thread would otherwise lock the same mutex twice.
    void let_go() {
        std::vector<std::move_only_function<void()>> going;
        {
            std::lock_guard lock(mutex_);
            going.swap(held_);
        }
        for (auto& taken : going) {
            taken();
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::move_only_function<void()>> held_;
};

TEST(PtyReader, AFloodWaitsForThePagesAndArrivesWholeInOrderInFewLargeEvents) {
    // Never destroyed: the session's reader is detached and may outlive the test.
    static auto* const host = new HoldingHost;
    static auto* const app = new framework::App;
    app->set_host(host);
    const test_support::PathScript shell("shell", "exec seq 1 400000");
    terminal::SessionTable table;
    const auto spawned = terminal::spawn_session(*app, table, shell.folder() + "/shell", std::nullopt, std::nullopt,
                                                 std::nullopt, kTerminalApp);
    ASSERT_TRUE(spawned.has_value()) << spawned.error();
    const auto id = spawned->at("id").get<std::uint32_t>();

    // While the pages take nothing, no more than the allowed events go out.
    host->wait(id, [](const std::vector<Event>& events) { return events.size() >= terminal::kEventsOut; });
    // Gives a surplus event time to show up; without the pause the count could be taken before the
    // reader had sent one too many.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(host->of(id).size(), terminal::kEventsOut);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<Event> events;
    // Each round fetches the events anew and releases the callbacks held so far, which lets the
    // reader send more. The emptiness test comes first, so back() is only read when there is an
    // event, and the deadline ends a reader that has stalled.
    while ((events = host->of(id)).empty() || events.back().name != "pty-exit") {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        host->let_go();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string expected;
    for (int line = 1; line <= 400000; ++line) {
        // The terminal turns each newline that seq writes into a carriage return and a newline.
        expected += std::to_string(line) + "\r\n";
    }
    EXPECT_EQ(RecordingHost::output(events), expected);
    std::size_t largest = 0;
    for (const Event& event : events) {
        if (event.name == "pty-data") {
            largest = std::max(largest, event.payload.at("data").get<std::string>().size());
        }
    }
    // The upper bound covers every data event. The lower one needs a single event above kReadSize,
    // which shows that waiting output is joined into larger events.
    EXPECT_LE(largest, terminal::kEventBytes);
    EXPECT_GT(largest, terminal::kReadSize);
    EXPECT_EQ(std::ranges::count_if(events, [](const Event& event) { return event.name == "pty-exit"; }), 1);
    (void)terminal::pty_kill(table, id, kTerminalApp);
}

// take_event_text() returns the part to send and leaves the remainder in its argument, so both
// halves are compared with the same cut position.
TEST(TakeEventText, CutsAtTheLimitOnlyBetweenCharacters) {
    struct Case {
        std::string pending;
        std::size_t sent;
    };
    // One byte short of the limit: a one-byte character still fits behind it, a longer one does
    // not.
    const std::string before(terminal::kEventBytes - 1, 'a');
    for (const Case& c : {
             // Write L for kEventBytes. L-1 letters and a two-byte character make L+1 bytes, so
             // the cut falls back to L-1; L-2 letters and a three-byte character also make L+1, so
             // it falls back to L-2. The four-byte character stays behind whole, together with the
             // z. The last text is far below the limit, yet its unfinished character still waits.
             Case{before + "b" + "c", terminal::kEventBytes},
             Case{before + "\xC3\xA9", terminal::kEventBytes - 1},
             Case{before.substr(1) + "\xE2\x82\xAC", terminal::kEventBytes - 2},
             Case{before + "\xF0\x9F\x98\x80" + "z", terminal::kEventBytes - 1},
             Case{"ab\xE2\x82", 2},
         }) {
        std::string pending = c.pending;
        const std::string text = terminal::take_event_text(pending);
        EXPECT_EQ(text, c.pending.substr(0, c.sent));
        EXPECT_EQ(pending, c.pending.substr(c.sent));
    }
}

}  // namespace
