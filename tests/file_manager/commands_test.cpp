#include "file_manager/commands.hpp"

#include "fm_fixture.hpp"
#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "main/command_road.hpp"
#include "support/call_fixture.hpp"

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using nlohmann::json;

const std::string kGateRefusal = "file commands are only available in the File Manager app";

Answer route(framework::App& app, const std::string& name, json args) {
    return framework_test::route_through(shell::command_road(), app, name, std::move(args));
}

TEST(FileCommands, ThisBuildReadsTheArgumentsThenRefuses) {
    framework::App app;
    const struct {
        const char* name;
        json args;
    } calls[] = {
        {"fm_copy", {{"sources", {"/a"}}, {"dest", "/b"}}},
        {"fm_list", {{"path", "/"}}},
        {"fm_mkdir", {{"path", "/tmp/x"}}},
        {"fm_move", {{"sources", json::array()}, {"dest", "/b"}}},
        {"fm_new_file", {{"path", "/tmp/x"}}},
        {"fm_open", {{"path", "/"}}},
        {"fm_preview", {{"path", "/"}}},
        {"fm_props", {{"path", "/"}}},
        {"fm_rename", {{"path", "/a"}, {"name", "b"}}},
        {"fm_roots", json::object()},
        {"fm_search", {{"root", "/"}, {"query", "x"}, {"limit", nullptr}}},
        {"fm_trash", {{"paths", {"/a"}}}},
    };
    for (const auto& call : calls) {
        EXPECT_EQ(route(app, call.name, call.args), Answer(std::unexpected(kGateRefusal))) << call.name;
    }
    EXPECT_EQ(route(app, "fm_rename", {{"path", "/a"}}),
              Answer(std::unexpected("invalid args `name` for command `fm_rename`: command fm_rename missing required "
                                     "key name")));
    const Answer negative = route(app, "fm_search", {{"root", "/"}, {"query", "x"}, {"limit", -1}});
    ASSERT_FALSE(negative);
    EXPECT_TRUE(negative.error().starts_with("invalid args `limit` for command `fm_search`: ")) << negative.error();
}

using FileCommandsInAFileManagerBuild = FileTree;

TEST_F(FileCommandsInAFileManagerBuild, AnswerInTheOrderOfTheCalls) {
    framework::App app;
    AnswerRecorder recorder;
    const auto call = [&](const std::string& name, json args) {
        auto made = framework_test::make_call(name, std::move(args), recorder.resolver(),
                                              framework_test::caller("main"), &app);
        ASSERT_TRUE(fm::serve_file_command(made, kFileManagerPanel)) << name;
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
    json other = json::object();
    auto unknown = framework_test::make_call("fm_unknown", other, recorder.resolver(), {}, &app);
    EXPECT_FALSE(fm::serve_file_command(unknown, kFileManagerPanel));
}

}  // namespace
