/*
 * Runs the whole sign-out as one sequence under the device lock and maps failures to SigninError
 * words.
 */
#include "shared_signin/sign_out.hpp"

#include "shared_signin/device_lock.hpp"
#include "shared_signin/signout_marker.hpp"

namespace shared_signin {

SigninContext signin_context(std::string dir) {
    return SigninContext{store_config(), signin_client(), std::move(dir), std::chrono::seconds(3)};
}

SigninError SigninError::from(NetError error) {
    switch (error) {
    case NetError::Refused:
        return refused();
    case NetError::Unavailable:
        return SigninError(Kind::Other, "unavailable");
    case NetError::BadReply:
        break;
    }
    return SigninError(Kind::Other, "bad-reply");
}

std::expected<bool, SigninError> sign_out(const SigninContext& context) {
    // Held until return, so no other holder of the lock can replace the record between reading and
    // deleting it.
    auto lock = acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) {
        return std::unexpected(SigninError::busy());
    }
    const auto record = read_shared_record(context.store);
    if (!record) {
        return std::unexpected(SigninError::no_vault());
    }
    if (*record) {
        // Has to come before the deletion, because the refresh token sent here is read from the
        // record.
        logout_everywhere(context.client, (*record)->refresh_token);
    }
    if (!delete_shared_record(context.store)) {
        return std::unexpected(SigninError::no_vault());
    }
    // Reached once the deletion has succeeded; a store error returns earlier and leaves the marker
    // as it was.
    mark_signed_out(context.dir);
    return record->has_value();
}

}  // namespace shared_signin
