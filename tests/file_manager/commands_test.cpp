#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "main/command_road.hpp"
#include "support/call_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using framework::Answer;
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

}  // namespace
