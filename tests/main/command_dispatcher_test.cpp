#include "main/command_dispatcher.hpp"

#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "framework/command_args.hpp"
#include "main/command_road.hpp"
#include "support/call_fixture.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using framework_test::make_call;
using nlohmann::json;

// The names stay as the pages and the permissions know them, each beside where it runs:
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
    const std::vector<std::pair<std::string_view, std::string>> expected = {
        {"fm_copy", "worker of fm_copy"},
        {"fm_list", "worker of fm_copy"},
        {"fm_mkdir", "worker of fm_copy"},
        {"fm_move", "worker of fm_copy"},
        {"fm_new_file", "worker of fm_copy"},
        {"fm_open", "worker of fm_copy"},
        {"fm_preview", "worker of fm_copy"},
        {"fm_props", "worker of fm_copy"},
        {"fm_rename", "worker of fm_copy"},
        {"fm_roots", "worker of fm_copy"},
        {"fm_search", "worker of fm_copy"},
        {"fm_trash", "worker of fm_copy"},
        {"pty_kill", "worker of pty_kill"},
        {"pty_resize", "worker of pty_kill"},
        {"pty_shells", "worker of pty_kill"},
        {"pty_spawn", "worker of pty_kill"},
        {"pty_write", "worker of pty_kill"},
        {"sysmon_app_windows", "worker of sysmon_app_windows"},
        {"sysmon_gpus", "worker of sysmon_gpus"},
        {"sysmon_kill", "worker of sysmon_gpus"},
        {"sysmon_priority", "worker of sysmon_gpus"},
        {"sysmon_processes", "worker of sysmon_gpus"},
        {"sysmon_run", "worker of sysmon_gpus"},
        {"sysmon_services", "worker of sysmon_services"},
        {"sysmon_snapshot", "worker of sysmon_gpus"},
        {"sysmon_startup", "worker of sysmon_startup"},
        {"tolvi_app_ready", "window"},
        {"tolvi_gate_open", "window"},
        {"tolvi_gate_show", "window"},
        {"tolvi_open_app_window", "window"},
        {"tolvi_open_window", "pool"},
        {"tolvi_quarn_begin", "worker of tolvi_quarn_begin"},
        {"tolvi_quarn_cancel", "worker of tolvi_quarn_begin"},
        {"tolvi_quarn_chunk", "worker of tolvi_quarn_begin"},
        {"tolvi_quarn_install", "worker of tolvi_quarn_begin"},
        {"tolvi_quarn_installed", "pool"},
        {"tolvi_quarn_launch", "pool"},
        {"tolvi_rd_info", "worker of tolvi_rd_info"},
        {"tolvi_rd_new_password", "worker of tolvi_rd_info"},
        {"tolvi_rd_set_password", "worker of tolvi_rd_info"},
        {"tolvi_rd_start", "worker of tolvi_rd_info"},
        {"tolvi_signin_forget", "pool"},
        {"tolvi_signin_forget_here", "pool"},
        {"tolvi_signin_mint", "pool"},
        {"tolvi_signin_share", "pool"},
        {"tolvi_signin_state", "pool"},
        {"tolvi_update_begin", "worker of tolvi_update_begin"},
        {"tolvi_update_chunk", "worker of tolvi_update_begin"},
        {"tolvi_update_install", "worker of tolvi_update_begin"},
        {"tolvi_window_ctl", "pool"},
        {"tts_available", "worker of tts_available"},
        {"tts_speak", "worker of tts_available"},
        {"tts_stop", "worker of tts_available"},
    };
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
