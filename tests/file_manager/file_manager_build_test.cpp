// The file commands through the whole command road of a build whose built-in panel address
// names the File Manager app.
#include "context/app_config.hpp"
#include "fm_fixture.hpp"
#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "main/command_road.hpp"
#include "support/call_fixture.hpp"

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using nlohmann::json;

using FileCommandsInAFileManagerBuild = FileTree;

TEST_F(FileCommandsInAFileManagerBuild, AnswerInTheOrderOfTheCalls) {
    ASSERT_NE(context::panel_start_url().find("app/file-manager"), std::string_view::npos);
    framework::App app;
    AnswerRecorder recorder;
    // Sent together, as a page sends them, without waiting for an answer in between.
    const auto call = [&](const std::string& name, json args) {
        framework::route_call(
            framework_test::make_call(name, std::move(args), recorder.resolver(), framework_test::caller("main"), &app),
            shell::command_road());
    };
    call("fm_list", json::object());
    call("fm_mkdir", {{"path", path("New folder")}});
    call("fm_new_file", {{"path", path("New folder/a.txt")}});
    call("fm_new_file", {{"path", path("New folder/a.txt")}});
    call("fm_list", {{"path", path("New folder")}});
    call("fm_search", {{"root", root()}, {"query", "A.TXT"}, {"limit", 1}});
    call("fm_rename", {{"path", path("New folder/a.txt")}, {"name", "b/c"}});
    const auto answers = recorder.wait_for(7);
    ASSERT_EQ(answers.size(), 7u);
    EXPECT_EQ(answers[0], Answer(std::unexpected("invalid args `path` for command `fm_list`: command fm_list "
                                                 "missing required key path")));
    EXPECT_EQ(answers[1], Answer(json{{"path", path("New folder")}}));
    EXPECT_EQ(answers[2], Answer(json{{"path", path("New folder/a.txt")}}));
    EXPECT_EQ(answers[3], Answer(json{{"path", path("New folder/a (2).txt")}}));
    ASSERT_TRUE(answers[4]);
    EXPECT_EQ(answers[4]->at("entries").size(), 2u);
    ASSERT_TRUE(answers[5]);
    EXPECT_EQ(answers[5]->at("complete"), false);
    EXPECT_EQ(answers[6], Answer(std::unexpected("invalid name")));
}

}  // namespace
