#include "signin/page_commands.hpp"

#include "base/expected.hpp"
#include "shared_signin/signout_marker.hpp"
#include "signin/last_signout.hpp"
#include "signin/shared_switch.hpp"
#include "signin/signin_log.hpp"

namespace signin {
namespace {

framework::Answer refused() {
    return std::unexpected(std::string(kNotOwnPage));
}

template <class Job>
framework::Answer run_job(bool own_page, Job&& job) {
    if (!own_page) {
        return refused();
    }
    if (!shared_signin_enabled()) {
        return false;
    }
    try {
        const auto done = job();
        if (!done) {
            return std::unexpected(std::string(done.error().word()));
        }
        return true;
    } catch (...) {
        return std::unexpected(std::string("worker"));
    }
}

framework::Answer to_answer(const std::expected<bool, std::string>& removed) {
    if (!removed) {
        return base::error_of(removed);
    }
    return *removed;
}

}  // namespace

framework::Answer signin_state(bool own_page, const SigninContext& context) {
    if (!own_page) {
        return refused();
    }
    // A plain read: a locked store reads as signed out instead of waiting on an unlock prompt.
    bool signed_in = false;
    if (shared_signin_enabled()) {
        const auto record = shared_signin::read_shared_record(context.store, platform::Unlock::never);
        signed_in = record && record->has_value();
    }
    return nlohmann::json{{"signed_in", signed_in}};
}

framework::Answer signin_mint(bool own_page, const SigninContext& context, const std::string& access) {
    return run_job(own_page, [&] { return signin_mint_job(context, access); });
}

framework::Answer signin_share(bool own_page, const SigninContext& context, const std::string& ticket) {
    return run_job(own_page, [&] { return signin_adopt_job(context, ticket); });
}

framework::Answer signin_forget(const SigninContext& context) {
    return to_answer(forget_shared_signin(context));
}

framework::Answer signin_forget_here(bool own_page, const SigninContext& context, ResettableWindow& window,
                                     std::string_view built_in_panel_url) {
    if (!own_page) {
        return refused();
    }
    const auto removed = forget_shared_signin(context);
    if (!removed) {
        return base::error_of(removed);
    }
    // This program's own sign-out is not acted on once more by the watch.
    last_signout_seen.store(shared_signin::read_signed_out_at(context.dir));
    log_line("forget: this app clears its cookies now");
    // The forget is done; a window that has gone meanwhile has nothing left to clear.
    window.clear_data_and_load(loadable_address(built_in_panel_url));
    return *removed;
}

}  // namespace signin
