#include "signin/jobs.hpp"

#include "base/ascii.hpp"
#include "shared_signin/device_lock.hpp"
#include "signin/shared_switch.hpp"
#include "signin/signin_log.hpp"

namespace signin {
namespace {

bool is_blank(std::string_view text) {
    return base::trim_ascii_space(text).empty();
}

// Keeps a session as the shared record: the write is the last step, so a failure
// never leaves half a record.
std::expected<void, SigninError> adopt_session(const SigninContext& context, std::string_view ticket) {
    const auto session = shared_signin::client_session(context.client, ticket);
    if (!session) {
        return std::unexpected(SigninError::from(session.error()));
    }
    const auto record = shared_signin::shared_record_new(session->user_id, session->refresh_token);
    if (!record) {
        return std::unexpected(SigninError::no_vault());
    }
    const std::string text = shared_signin::shared_record_json(*record);
    if (text.empty() || !shared_signin::write_shared_record(context.store, text)) {
        return std::unexpected(SigninError::no_vault());
    }
    return {};
}

std::expected<void, SigninError> logged(std::string_view job, std::expected<void, SigninError> result) {
    log_line(std::string(job) + ": " +
             (result ? std::string("shared record written") : std::string(result.error().word())));
    return result;
}

}  // namespace

std::expected<void, SigninError> signin_mint_job(const SigninContext& context, std::string_view access) {
    const auto run = [&]() -> std::expected<void, SigninError> {
        if (is_blank(access)) {
            return std::unexpected(SigninError::bad_token());
        }
        const auto lock = shared_signin::acquire_device_lock(context.dir, context.lock_timeout);
        if (!lock) {
            return std::unexpected(SigninError::busy());
        }
        const auto ticket = shared_signin::mint_ticket(context.client, access);
        if (!ticket) {
            return std::unexpected(SigninError::from(ticket.error()));
        }
        return adopt_session(context, *ticket);
    };
    return logged("mint", run());
}

std::expected<void, SigninError> signin_adopt_job(const SigninContext& context, std::string_view ticket) {
    const auto run = [&]() -> std::expected<void, SigninError> {
        if (is_blank(ticket)) {
            return std::unexpected(SigninError::bad_ticket());
        }
        const auto lock = shared_signin::acquire_device_lock(context.dir, context.lock_timeout);
        if (!lock) {
            return std::unexpected(SigninError::busy());
        }
        return adopt_session(context, ticket);
    };
    return logged("adopt", run());
}

std::expected<bool, SigninError> signin_forget_job(const SigninContext& context) {
    const auto removed = shared_signin::sign_out(context);
    log_line(!removed   ? "forget: " + std::string(removed.error().word())
             : *removed ? std::string("forget: record removed")
                        : std::string("forget: no record"));
    return removed;
}

std::expected<bool, std::string> forget_shared_signin(const SigninContext& context) {
    if (!shared_signin_enabled()) {
        return false;
    }
    try {
        const auto removed = signin_forget_job(context);
        if (!removed) {
            return std::unexpected(std::string(removed.error().word()));
        }
        return *removed;
    } catch (...) {
        return std::unexpected(std::string("worker"));
    }
}

}  // namespace signin
