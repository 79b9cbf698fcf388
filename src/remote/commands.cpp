#include "remote/commands.hpp"

#include <array>

#include "framework/command_args.hpp"
#include "remote/engine.hpp"

namespace remote {
namespace {

using framework::Answer;
using framework::CommandArgs;
using framework::CommandCall;

void entry_info(CommandCall& call) {
    CommandArgs(call).answer([]() -> Answer { return rd_info(engine_search()); });
}

void entry_start(CommandCall& call) {
    CommandArgs(call).answer([]() -> Answer { return rd_start(engine_search()); });
}

void entry_set_password(CommandCall& call) {
    CommandArgs args(call);
    const auto password = args.text("password");
    args.answer([&]() -> Answer { return rd_set_password(engine_search(), password); });
}

void entry_new_password(CommandCall& call) {
    CommandArgs(call).answer([]() -> Answer { return rd_new_password(engine_search()); });
}

// The engine and the elevation prompt may each be waited for for minutes, so the calls run
// side by side on threads of their own and never hold up the commands of other pages.
struct Engine {};
constexpr std::size_t kEngineThreads = 16;
constexpr auto kOnEngineThreads = framework::on_own_pool<Engine, kEngineThreads>;

constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"tolvi_rd_info", kOnEngineThreads, entry_info},
    {"tolvi_rd_new_password", kOnEngineThreads, entry_new_password},
    {"tolvi_rd_set_password", kOnEngineThreads, entry_set_password},
    {"tolvi_rd_start", kOnEngineThreads, entry_start},
});

static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace remote
