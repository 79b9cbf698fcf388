#include "main/entries_signin.hpp"

#include "context/app_config.hpp"
#include "main/command_args.hpp"
#include "main/own_page.hpp"
#include "signin/page_commands.hpp"
#include "signin/window_reset.hpp"
#include "signin_dir.hpp"

namespace shell {
namespace {

bool own_page(const framework::Caller& caller) {
    return is_own_page(caller.window_label, caller.page_url, context::panel_start_url());
}

// Each call works on a freshly computed sign-in folder.
signin::SigninContext fresh_context() {
    return shared_signin::signin_context(shared_signin::signin_dir());
}

}  // namespace

void entry_tolvi_signin_state(framework::CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    args.answer([&] { return signin::signin_state(own_page(caller), fresh_context()); });
}

void entry_tolvi_signin_mint(framework::CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    const std::string access = args.text("access");
    args.answer([&] { return signin::signin_mint(own_page(caller), fresh_context(), access); });
}

void entry_tolvi_signin_share(framework::CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    const std::string ticket = args.text("ticket");
    args.answer([&] { return signin::signin_share(own_page(caller), fresh_context(), ticket); });
}

void entry_tolvi_signin_forget(framework::CommandCall& call) {
    CommandArgs args(call);
    args.answer([&] { return signin::signin_forget(fresh_context()); });
}

void entry_tolvi_signin_forget_here(framework::CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    args.answer([&]() -> framework::Answer {
        framework::Host* host = call.app == nullptr ? nullptr : call.app->host();
        auto window = host == nullptr ? nullptr : host->window(caller.window_label);
        if (!window) {
            return std::unexpected(std::string(framework::kWindowGoneText));
        }
        signin::FrameworkWindow target(std::move(window), *host);
        return signin::signin_forget_here(own_page(caller), fresh_context(), target, context::panel_start_url());
    });
}

}  // namespace shell
