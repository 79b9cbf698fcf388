#include "terminal/pty_reader.hpp"

#include "support/path_script.hpp"
#include "support/recording_host.hpp"
#include "terminal/session_commands.hpp"
#include "terminal/spawn_session.hpp"

#include <gtest/gtest.h>

namespace {

using test_support::Event;
using test_support::RecordingHost;

constexpr std::string_view kTerminalApp = "https://panel.tolvi.test/app/terminal";

// Runs the script as the session's shell and answers every event of the session.
std::vector<Event> events_of(const std::string& script) {
    const test_support::PathScript shell("shell", script);
    const auto recorded = test_support::recorded_app();
    terminal::SessionTable table;
    const auto spawned = terminal::spawn_session(*recorded.app, table, shell.folder() + "/shell", std::nullopt,
                                                 std::nullopt, std::nullopt, kTerminalApp);
    EXPECT_TRUE(spawned.has_value()) << spawned.error();
    if (!spawned) {
        return {};
    }
    const auto id = spawned->at("id").get<std::uint32_t>();
    auto events = recorded.host->wait_exit(id);
    (void)terminal::pty_kill(table, id, kTerminalApp);
    return events;
}

TEST(PtyReader, ACharacterSplitAcrossReadsArrivesWhole) {
    // The pause makes the first byte a read of its own.
    const auto events = events_of(
        "printf 'a\\303'; sleep 0.3; printf '\\251'; sleep 0.3; printf '\\303'; sleep 0.3; printf '\\251b'");
    EXPECT_EQ(RecordingHost::output(events),
              "a\xC3\xA9\xC3\xA9"
              "b");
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
    const auto events = events_of("printf 'x\\355\\240\\200y\\377'; sleep 0.3; printf 'z\\342\\202'");
    EXPECT_EQ(RecordingHost::output(events), "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy\xEF\xBF\xBDz");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "pty-exit");
}

}  // namespace
