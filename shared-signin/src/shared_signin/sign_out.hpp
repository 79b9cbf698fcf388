#pragma once

#include "shared_signin/api_client.hpp"
#include "shared_signin/shared_record.hpp"

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace shared_signin {

// What one sign-in run works with; built afresh for each run.
struct SigninContext {
    StoreConfig store;
    ClientConfig client;
    std::string dir;
    std::chrono::nanoseconds lock_timeout = std::chrono::seconds(3);
};

// The shipped context over the given sign-in folder.
SigninContext signin_context(std::string dir);

// Why a sign-in job failed, with the word that is logged and answered to pages.
class SigninError {
public:
    enum class Kind { Busy, Refused, NoVault, Other };

    static SigninError busy() { return SigninError(Kind::Busy, "busy"); }
    static SigninError refused() { return SigninError(Kind::Refused, "refused"); }
    static SigninError no_vault() { return SigninError(Kind::NoVault, "no-vault"); }
    static SigninError bad_token() { return SigninError(Kind::Other, "bad-token"); }
    static SigninError bad_ticket() { return SigninError(Kind::Other, "bad-ticket"); }
    // Refused stays refused; Unavailable and BadReply carry "unavailable" and "bad-reply".
    static SigninError from(NetError error);

    Kind kind() const { return kind_; }
    std::string_view word() const { return word_; }

private:
    SigninError(Kind kind, std::string_view word) : kind_(kind), word_(word) {}
    Kind kind_;
    std::string_view word_;
};

// Signs out everywhere: under the device lock, tells the server (best effort),
// deletes the record and raises the sign-out marker, also when there was no record.
// Answers whether a record was removed.
std::expected<bool, SigninError> sign_out(const SigninContext& context);

}  // namespace shared_signin
