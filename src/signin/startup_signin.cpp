#include "signin/startup_signin.hpp"

#include "base/expected.hpp"
#include "shared_signin/device_lock.hpp"
#include "shared_signin/signin_dir.hpp"
#include "shared_signin/signout_marker.hpp"
#include "signin/last_signout.hpp"
#include "signin/shared_switch.hpp"
#include "signin/signin_log.hpp"

#include <string>

namespace signin {
namespace {

using shared_signin::NetError;

// Everything between taking and releasing the lock; the lock goes with the scope.
std::optional<OwnSigninReason> renew(const shared_signin::SigninContext& context) {
    const auto lock = shared_signin::acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) {
        return OwnSigninReason::busy;
    }
    const auto stored = shared_signin::read_shared_record(context.store);
    if (!stored) {
        return OwnSigninReason::no_vault;
    }
    if (!*stored) {
        return OwnSigninReason::no_record;
    }
    const auto tokens = shared_signin::refresh_tokens(context.client, (*stored)->refresh_token);
    if (!tokens) {
        if (tokens.error() == NetError::Refused) {
            base::log_dropped("[tolvi-signin] start: removing the refused record",
                              shared_signin::delete_shared_record(context.store));
            return OwnSigninReason::refused;
        }
        return OwnSigninReason::offline;
    }
    const auto renewed = shared_signin::shared_record_new((*stored)->user_id, tokens->refresh_token);
    if (!renewed) {
        return OwnSigninReason::no_vault;
    }
    const std::string text = shared_signin::shared_record_json(*renewed);
    if (text.empty() || !shared_signin::write_shared_record(context.store, text)) {
        return OwnSigninReason::no_vault;
    }
    const auto ticket = shared_signin::mint_ticket(context.client, tokens->token);
    if (!ticket) {
        if (ticket.error() == NetError::Refused) {
            base::log_dropped("[tolvi-signin] start: removing the refused record",
                              shared_signin::delete_shared_record(context.store));
            return OwnSigninReason::refused;
        }
        return OwnSigninReason::offline;
    }
    return std::nullopt;
}

}  // namespace

std::string_view reason_word(OwnSigninReason reason) {
    switch (reason) {
    case OwnSigninReason::no_record:
        return "no-record";
    case OwnSigninReason::refused:
        return "refused";
    case OwnSigninReason::offline:
        return "offline";
    case OwnSigninReason::busy:
        return "busy";
    case OwnSigninReason::no_vault:
        break;
    }
    return "no-vault";
}

std::optional<OwnSigninReason> startup_signin(const shared_signin::SigninContext& context) {
    // Sign-outs made before this start are never acted on, whatever follows.
    last_signout_seen.store(shared_signin::read_signed_out_at(context.dir));
    const auto reason = renew(context);
    log_line(reason ? "start: own sign-in (" + std::string(reason_word(*reason)) + ")"
                    : std::string("start: shared session \u2192 ticket hand-off"));
    return reason;
}

void run_startup_signin() {
    if (!shared_signin_enabled()) {
        log_line("start: off");
        return;
    }
    // Its outcome is in the line it logs.
    startup_signin(shared_signin::signin_context(shared_signin::signin_dir()));
}

}  // namespace signin
