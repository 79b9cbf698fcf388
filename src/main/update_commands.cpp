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

void entry_begin(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<UpdateSlot>("slot");
    auto filename = args.text("filename");
    const auto total = args.opt_u64("total");
    quarn::answer_in_slot_order(args, call, std::move(slot),
                                [filename = std::move(filename), total](UpdateSlot& s) -> Answer {
                                    return update_begin(s, filename, total);
                                });
}

void entry_chunk(CommandCall& call) {
    CommandArgs args(call);
    framework::App& app = args.app();
    auto slot = args.state<UpdateSlot>("slot");
    auto data = args.text("data");
    quarn::answer_in_slot_order(args, call, std::move(slot), [&app, data = std::move(data)](UpdateSlot& s) -> Answer {
        return update_chunk(app, s, data);
    });
}

void entry_install(CommandCall& call) {
    CommandArgs args(call);
    framework::App& app = args.app();
    auto slot = args.state<UpdateSlot>("slot");
    quarn::answer_in_slot_order(args, call, std::move(slot), [&app](UpdateSlot& s) -> Answer {
        return update_install(app, s, platform::InstallerVerifier());
    });
}

constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"tolvi_update_begin", false, entry_begin},
    {"tolvi_update_chunk", false, entry_chunk},
    {"tolvi_update_install", false, entry_install},
});

static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> update_command_rows() {
    return kRows;
}

}  // namespace shell
