#include "main/command_dispatcher.hpp"

#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "framework/command_args.hpp"
#include "main/command_road.hpp"
#include "support/call_fixture.hpp"
#include "support/command_names.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using framework_test::make_call;
using nlohmann::json;

// Where a row runs, in the words of the pinned names:
// the window's thread, the task pool, or threads of a subsystem's own, named by the first of their rows.
std::string place_of(const framework::CommandRow& row, std::span<const framework::CommandRow> table) {
    switch (row.runs_on.place) {
    case framework::RunsOn::Place::window:
        return "window";
    case framework::RunsOn::Place::pool:
        return "pool";
    case framework::RunsOn::Place::worker:
        break;
    }
    const auto first = std::ranges::find(table, row.runs_on, &framework::CommandRow::runs_on);
    return "worker of " + std::string(first->name);
}

TEST(CommandDispatcher, TheTableKeepsEveryNameAndWhereItRuns) {
    std::vector<std::pair<std::string_view, std::string>> expected;
    for (const auto& [name, runs] : test_support::kServedCommands) {
        expected.emplace_back(name, runs);
    }
    const auto rows = shell::command_table();
    std::vector<std::pair<std::string_view, std::string>> table;
    for (const framework::CommandRow& row : rows) {
        table.emplace_back(row.name, place_of(row, rows));
    }
    EXPECT_EQ(table, expected);
}

TEST(CommandDispatcher, TheAccessTablesAndTheDispatcherAgree) {
    const auto& started = shell::start_command_tables();
    EXPECT_TRUE(started.has_value()) << started.error();
}

TEST(CommandDispatcher, MatchesOnlyTheWholeExactName) {
    for (const char* name : {"Sysmon_snapshot", "sysmon_snapshot ", " sysmon_snapshot", "sysmon_snap",
                             "sysmon_snapshotx", "", "fenlo_devtools", "fenlo_private_window", "plugin:app|name"}) {
        SCOPED_TRACE(name);
        AnswerRecorder recorder;
        framework::App app;
        auto call = make_call(name, json::object(), recorder.resolver(), framework_test::caller("main"), &app);
        EXPECT_FALSE(shell::command_dispatcher(call));
        // A name it does not serve leaves the call to be answered by the router.
        EXPECT_TRUE(call.resolver.pending());
        EXPECT_EQ(call.name, name);
    }
}

TEST(CommandDispatcher, AnAdmittedNameNobodyServesIsNotFound) {
    AnswerRecorder recorder;
    framework::App app;
    framework::route_call(
        make_call("fenlo_devtools", json::object(), recorder.resolver(), framework_test::caller("main"), &app),
        shell::command_road());
    EXPECT_EQ(recorder.answers(), std::vector<Answer>{std::unexpected("Command fenlo_devtools not found")});
}

// Lets the first of two task calls finish only after the second has answered.
std::latch* second_answered = nullptr;

void ordered_entry(framework::CommandCall& call) {
    framework::CommandArgs args(call);
    const auto order = args.u32("order");
    args.answer([&]() -> Answer {
        if (order == 1) {
            second_answered->wait();
        }
        return order;
    });
    if (order == 2) {
        second_answered->count_down();
    }
}

TEST(CommandDispatcher, TaskCallsAnsweredInReverseOrderBothSettle) {
    std::latch latch(1);
    second_answered = &latch;
    AnswerRecorder recorder;
    framework::App app;
    for (int order : {1, 2}) {
        framework::run_command(ordered_entry, framework::on_pool,
                               make_call("tolvi_rd_info", json{{"order", order}}, recorder.resolver(), {}, &app));
    }
    EXPECT_EQ(recorder.wait_for(2), (std::vector<Answer>{2u, 1u}));
}

void throwing_entry(framework::CommandCall& call) {
    framework::CommandArgs args(call);
    args.text("text");
    throw std::runtime_error("broken body");
}

void silent_entry(framework::CommandCall&) {}

void answering_entry(framework::CommandCall& call) {
    framework::CommandArgs args(call);
    const auto text = args.text("text");
    args.answer([&]() -> Answer { return text; });
}

TEST(CommandDispatcher, EveryCallIsAnsweredExactlyOnce) {
    struct Row {
        const char* label;
        framework::CommandEntry entry;
        json payload;
        Answer expected;
    };
    const Row rows[] = {
        {"answers", answering_entry, json{{"text", "hi"}}, "hi"},
        {"refused argument", answering_entry, json::object(),
         std::unexpected("invalid args `text` for command `tts_speak`: command tts_speak missing required key text")},
        {"body throws", throwing_entry, json{{"text", "hi"}}, std::unexpected(std::string(framework::kFailedCallText))},
        {"refused, then throws", throwing_entry, json::object(),
         std::unexpected("invalid args `text` for command `tts_speak`: command tts_speak missing required key text")},
        {"never answers", silent_entry, json::object(), std::unexpected(std::string(framework::kDroppedCallText))},
    };
    for (const Row& row : rows) {
        for (const framework::RunsOn runs_on : {framework::on_window, framework::on_pool, framework::on_worker<Row>}) {
            const bool at_once = runs_on == framework::on_window;
            SCOPED_TRACE(std::string(row.label) + (at_once ? " at once" : " elsewhere"));
            AnswerRecorder recorder;
            {
                framework::App app;
                framework::run_command(row.entry, runs_on,
                                       make_call("tts_speak", row.payload, recorder.resolver(), {}, &app));
                if (at_once) {
                    // At once means answered before the dispatcher returns.
                    EXPECT_EQ(recorder.answers().size(), 1u);
                }
            }
            EXPECT_EQ(recorder.wait_for(1), std::vector<Answer>{row.expected});
            // Nothing answers a second time, whichever thread it ran on.
            EXPECT_EQ(recorder.answers().size(), 1u);
        }
    }
}

}  // namespace
