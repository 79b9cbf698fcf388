#pragma once

#include "framework/resolver.hpp"
#include "signin/jobs.hpp"
#include "signin/signout_watch.hpp"

#include <string>
#include <string_view>

namespace signin {

// The answer of every command but forget to a page that is not the program's own.
inline constexpr std::string_view kNotOwnPage = "no";

// Bodies of the tolvi_signin_ commands. `own_page` is the caller's own-page test;
// the context is the one the entry built over a freshly computed sign-in folder.
[[nodiscard]] framework::Answer signin_state(bool own_page, const SigninContext& context);
[[nodiscard]] framework::Answer signin_mint(bool own_page, const SigninContext& context, const std::string& access);
[[nodiscard]] framework::Answer signin_share(bool own_page, const SigninContext& context, const std::string& ticket);
[[nodiscard]] framework::Answer signin_forget(const SigninContext& context);
// After the forget, resets the calling window to the built-in panel address.
[[nodiscard]] framework::Answer signin_forget_here(bool own_page, const SigninContext& context,
                                                   ResettableWindow& window, std::string_view built_in_panel_url);

}  // namespace signin
