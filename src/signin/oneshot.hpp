#pragma once

#include "shared_signin/sign_out.hpp"

#include <optional>
#include <span>

namespace signin {

// "shared sign-in: signed in" or "… signed out" on stdout; always 0.
int run_signin_state_mode(const shared_signin::SigninContext& context);

// "shared sign-in: signed out (record removed|no record)" on stdout and 0, or
// "shared sign-in: sign-out failed (<word>)" on stderr and 2.
int run_signout_mode(const shared_signin::SigninContext& context);

// When the arguments hold "--tolvi-signin-state" (it wins) or "--tolvi-signout"
// anywhere, runs that mode with the shipped context and answers its exit code.
// Needs no display: nothing of GTK is touched.
std::optional<int> run_oneshot_mode(std::span<char* const> arguments);

}  // namespace signin
