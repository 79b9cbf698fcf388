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

// Every name the program serves, and whether it runs as a task, as the pages and the
// permissions know them; a new command adds its name here.
TEST(CommandDispatcher, TheTableKeepsEveryNameAndItsKind) {
    const std::vector<std::pair<std::string_view, bool>> expected = {
        {"fm_copy", false},
        {"fm_list", false},
        {"fm_mkdir", false},
        {"fm_move", false},
        {"fm_new_file", false},
        {"fm_open", false},
        {"fm_preview", false},
        {"fm_props", false},
        {"fm_rename", false},
        {"fm_roots", false},
        {"fm_search", false},
        {"fm_trash", false},
        {"pty_kill", false},
        {"pty_resize", false},
        {"pty_shells", false},
        {"pty_spawn", false},
        {"pty_write", false},
        {"sysmon_app_windows", false},
        {"sysmon_gpus", false},
        {"sysmon_kill", false},
        {"sysmon_priority", false},
        {"sysmon_processes", false},
        {"sysmon_run", false},
        {"sysmon_services", false},
        {"sysmon_snapshot", false},
        {"sysmon_startup", false},
        {"tolvi_app_ready", false},
        {"tolvi_gate_open", false},
        {"tolvi_gate_show", false},
        {"tolvi_open_app_window", false},
        {"tolvi_open_window", true},
        {"tolvi_quarn_begin", false},
        {"tolvi_quarn_cancel", false},
        {"tolvi_quarn_chunk", false},
        {"tolvi_quarn_install", false},
        {"tolvi_quarn_installed", true},
        {"tolvi_quarn_launch", false},
        {"tolvi_rd_info", true},
        {"tolvi_rd_new_password", true},
        {"tolvi_rd_set_password", true},
        {"tolvi_rd_start", true},
        {"tolvi_signin_forget", true},
        {"tolvi_signin_forget_here", true},
        {"tolvi_signin_mint", true},
        {"tolvi_signin_share", true},
        {"tolvi_signin_state", false},
        {"tolvi_update_begin", false},
        {"tolvi_update_chunk", false},
        {"tolvi_update_install", false},
        {"tolvi_window_ctl", true},
        {"tts_available", false},
        {"tts_speak", false},
        {"tts_stop", false},
    };
    std::vector<std::pair<std::string_view, bool>> table;
    for (const framework::CommandRow& row : shell::command_table()) {
        table.emplace_back(row.name, row.async);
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
        framework::run_command(ordered_entry, true,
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
        for (bool async : {false, true}) {
            SCOPED_TRACE(std::string(row.label) + (async ? " as a task" : " at once"));
            AnswerRecorder recorder;
            {
                framework::App app;
                framework::run_command(row.entry, async,
                                       make_call("tts_speak", row.payload, recorder.resolver(), {}, &app));
                if (!async) {
                    // At once means answered before the dispatcher returns.
                    EXPECT_EQ(recorder.answers().size(), 1u);
                }
            }
            EXPECT_EQ(recorder.answers(), std::vector<Answer>{row.expected});
        }
    }
}

}  // namespace
