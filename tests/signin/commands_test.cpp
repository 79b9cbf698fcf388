/*
 * Calls the sign-in commands by name through the shell's command road and checks the answer that
 * each window label gets. The tests pin the order of the checks: arguments first, then the page,
 * and the store after that. Forget is the exception, as it answers any page.
 */
#include "framework/app.hpp"
#include "framework/call_router.hpp"
#include "main/command_road.hpp"
#include "support/call_fixture.hpp"
#include "support/env_guard.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace {

using framework::Answer;
using framework_test::AnswerRecorder;
using nlohmann::json;

// Runs without a Secret Service (see CMakeLists.txt), so every store read fails.
class SigninCommands : public testing::Test {
protected:
    Answer route(const std::string& name, json args, const std::string& window = "main") {
        return framework_test::route_through(shell::command_road(), app_, name, std::move(args), window);
    }

    test_support::TempFolder tree_;
    // Needs the path of tree_, so it must be declared after it; members are built in the order
    // they are declared.
    test_support::EnvGuard dir_{"TOLVI_SIGNIN_DIR", tree_.path("signin")};
    test_support::EnvGuard on_{"TOLVI_SHARED_SIGNIN", std::nullopt};
    framework::App app_;
};

TEST_F(SigninCommands, ArgumentsAreReadBeforeThePageIsTested) {
    // The call comes from a foreign window and still gets the argument error; had the page been
    // tested first, the answer would be no.
    EXPECT_EQ(route("tolvi_signin_mint", json::object(), "tolvi-battle-1"),
              std::unexpected(std::string("invalid args `access` for command `tolvi_signin_mint`: command "
                                          "tolvi_signin_mint missing required key access")));
    const Answer mistyped = route("tolvi_signin_share", {{"ticket", 12345}}, "tolvi-battle-1");
    ASSERT_FALSE(mistyped);
    EXPECT_TRUE(mistyped.error().starts_with("invalid args `ticket` for command `tolvi_signin_share`: "))
        << mistyped.error();
}

TEST_F(SigninCommands, OnlyTheOwnPageIsAnswered) {
    for (const auto& [name, args] : std::initializer_list<std::pair<std::string, json>>{
             {"tolvi_signin_state", json::object()},
             {"tolvi_signin_mint", {{"access", "a"}}},
             {"tolvi_signin_share", {{"ticket", "t"}}},
             {"tolvi_signin_forget_here", json::object()},
         }) {
        EXPECT_EQ(route(name, args, "tolvi-battle-1"), std::unexpected(std::string("no"))) << name;
    }
    // A store that cannot be read counts as signed out.
    EXPECT_EQ(route("tolvi_signin_state", json::object()), json({{"signed_in", false}}));
}

TEST_F(SigninCommands, ForgetSignsOutFromAnyPage) {
    // The answer no-vault instead of no shows that the call was not stopped by a page test and
    // reached the store.
    EXPECT_EQ(route("tolvi_signin_forget", json::object(), "tolvi-battle-1"), std::unexpected(std::string("no-vault")));
    test_support::EnvGuard off("TOLVI_SHARED_SIGNIN", "0");
    // Switched off, forget answers false without needing the store, whose failure would show as
    // no-vault.
    EXPECT_EQ(route("tolvi_signin_forget", json::object(), "tolvi-battle-1"), json(false));
    EXPECT_EQ(route("tolvi_signin_mint", {{"access", "a"}}), json(false));
}

}  // namespace
