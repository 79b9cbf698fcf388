#include "main/update_commands.hpp"

#include <array>

#include "framework/command_args.hpp"
#include "main/self_update.hpp"
#include "quarn/slot_command.hpp"

namespace shell {
namespace {

using framework::Answer;
using framework::CommandArgs;
using framework::CommandCall;
using quarn::UpdateSlot;

void entry_chunk(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<UpdateSlot>("slot");
    const auto data = args.text("data");
    args.answer([&]() -> Answer { return update_chunk(args.app(), *slot, data); });
}

void entry_install(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<UpdateSlot>("slot");
    args.answer([&]() -> Answer { return update_install(args.app(), *slot, platform::InstallerVerifier()); });
}

constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"tolvi_update_begin", framework::on_worker<UpdateSlot>, quarn::entry_begin<UpdateSlot, quarn::kUpdateFolder>},
    {"tolvi_update_chunk", framework::on_worker<UpdateSlot>, entry_chunk},
    {"tolvi_update_install", framework::on_worker<UpdateSlot>, entry_install},
});

static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> update_command_rows() {
    return kRows;
}

}  // namespace shell
