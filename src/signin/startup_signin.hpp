#pragma once

#include "shared_signin/sign_out.hpp"

#include <optional>
#include <string_view>

namespace signin {

// Why the start-up did not renew the shared session.
enum class OwnSigninReason { no_record, refused, offline, busy, no_vault };

std::string_view reason_word(OwnSigninReason reason);

// Renews the shared record with the panel server under the device lock and logs
// one line; nothing on success ("shared session → ticket hand-off"), else the reason.
std::optional<OwnSigninReason> startup_signin(const shared_signin::SigninContext& context);

// The setup hook's start-up sign-in: "start: off" when shared sign-in is off,
// else the above with the shipped context.
void run_startup_signin();

}  // namespace signin
