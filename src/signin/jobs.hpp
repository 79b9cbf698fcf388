#pragma once

#include "shared_signin/sign_out.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace signin {

using shared_signin::SigninContext;
using shared_signin::SigninError;

// Exchanges the page's access token for a ticket, the ticket for a session, and
// keeps the session's user and refresh token as the shared record. The session's
// access token is never kept. Logs "mint: shared record written" or "mint: <word>".
std::expected<void, SigninError> signin_mint_job(const SigninContext& context, std::string_view access);

// As the mint job, from a ticket the page hands over. Logs "adopt: …".
std::expected<void, SigninError> signin_adopt_job(const SigninContext& context, std::string_view ticket);

// Signs out everywhere; answers whether a record was removed. Logs "forget: …".
std::expected<bool, SigninError> signin_forget_job(const SigninContext& context);

// The forget of both forget commands: false when shared sign-in is off (nothing
// touched, nothing logged), else the job's answer, its word, or "worker" when the
// job ended without one.
std::expected<bool, std::string> forget_shared_signin(const SigninContext& context);

}  // namespace signin
