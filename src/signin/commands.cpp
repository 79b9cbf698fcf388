#include "signin/commands.hpp"

#include "context/app_config.hpp"
#include "context/own_page.hpp"
#include "framework/command_args.hpp"
#include "shared_signin/signin_dir.hpp"
#include "signin/page_commands.hpp"
#include "signin/window_reset.hpp"

#include <array>

namespace signin {
namespace {

using framework::CommandArgs;
using framework::CommandCall;

bool own_page(const framework::Caller& caller) {
    return context::is_own_page(caller.window_label, caller.page_url, context::panel_start_url());
}

// Each call works on a freshly computed sign-in folder.
SigninContext fresh_context() {
    return shared_signin::signin_context(shared_signin::signin_dir());
}

void entry_state(CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    args.answer([&] { return signin_state(own_page(caller), fresh_context()); });
}

void entry_mint(CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    const std::string access = args.text("access");
    args.answer([&] { return signin_mint(own_page(caller), fresh_context(), access); });
}

void entry_share(CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    const std::string ticket = args.text("ticket");
    args.answer([&] { return signin_share(own_page(caller), fresh_context(), ticket); });
}

void entry_forget(CommandCall& call) {
    CommandArgs(call).answer([] { return signin_forget(fresh_context()); });
}

void entry_forget_here(CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    args.answer([&]() -> framework::Answer {
        if (!own_page(caller)) {
            return std::unexpected(std::string(kNotOwnPage));
        }
        framework::Host* host = call.app == nullptr ? nullptr : call.app->host();
        auto window = host == nullptr ? nullptr : host->window(caller.window_label);
        if (!window) {
            return std::unexpected(std::string(framework::kWindowGoneText));
        }
        FrameworkWindow target(std::move(window));
        return signin_forget_here(true, fresh_context(), target, context::panel_start_url());
    });
}

constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"tolvi_signin_forget", framework::on_pool, entry_forget},
    {"tolvi_signin_forget_here", framework::on_pool, entry_forget_here},
    {"tolvi_signin_mint", framework::on_pool, entry_mint},
    {"tolvi_signin_share", framework::on_pool, entry_share},
    {"tolvi_signin_state", framework::on_pool, entry_state},
});
static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace signin
