#include "remote/commands.hpp"

#include <array>

#include "context/app_config.hpp"
#include "framework/command_args.hpp"
#include "remote/engine.hpp"

namespace remote {
namespace {

using framework::Answer;
using framework::CommandArgs;
using framework::CommandCall;

void entry_info(CommandCall& call) {
    CommandArgs(call).answer([]() -> Answer { return rd_info(context::panel_start_url(), engine_search()); });
}

void entry_start(CommandCall& call) {
    CommandArgs(call).answer([]() -> Answer { return rd_start(context::panel_start_url(), engine_search()); });
}

void entry_set_password(CommandCall& call) {
    CommandArgs args(call);
    const auto password = args.text("password");
    args.answer([&]() -> Answer { return rd_set_password(context::panel_start_url(), engine_search(), password); });
}

void entry_new_password(CommandCall& call) {
    CommandArgs(call).answer([]() -> Answer { return rd_new_password(context::panel_start_url(), engine_search()); });
}

constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"tolvi_rd_info", framework::on_pool, entry_info},
    {"tolvi_rd_new_password", framework::on_pool, entry_new_password},
    {"tolvi_rd_set_password", framework::on_pool, entry_set_password},
    {"tolvi_rd_start", framework::on_pool, entry_start},
});

static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace remote
