#include "quarn/commands.hpp"

#include <array>

#include "base/expected.hpp"
#include "framework/command_args.hpp"
#include "quarn/catalogue_install.hpp"
#include "quarn/download_slot.hpp"
#include "quarn/installed_programs.hpp"
#include "quarn/program_launch.hpp"
#include "quarn/self_update.hpp"
#include "quarn/slot_command.hpp"

namespace quarn {
namespace {

using framework::Answer;
using framework::CommandArgs;
using framework::CommandCall;

void entry_cancel(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<QuarnSlot>("slot");
    args.answer([&]() -> Answer {
        if (auto cancelled = cancel_download(*slot); !cancelled) {
            return base::error_of(std::move(cancelled));
        }
        return nullptr;
    });
}

// The slot's part runs in its order; the check and the installer run beside it on the task
// pool, so a long install holds up no later download.
void entry_install(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<QuarnSlot>("slot");
    static_cast<void>(args.opt_text("kind"));
    if (!args.ok()) {
        return;
    }
    auto download = take_for_install(*slot);
    if (!download) {
        call.resolver.answer(base::error_of(std::move(download)));
        return;
    }
    call.app->tasks().spawn(
        [name = call.name, resolver = std::move(call.resolver), download = std::move(*download)]() mutable {
            framework::answer_guarded(
                name, resolver, [&] { resolver.answer(verify_and_install(download, platform::InstallerVerifier())); });
        });
}

void entry_update_install(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<UpdateSlot>("slot");
    args.answer([&]() -> Answer { return update_install(args.app(), *slot, platform::InstallerVerifier()); });
}

void entry_installed(CommandCall& call) {
    CommandArgs(call).answer([]() -> Answer { return installed_programs_job(); });
}

void entry_launch(CommandCall& call) {
    CommandArgs args(call);
    const auto path = args.text("path");
    args.answer([&]() -> Answer { return launch_program(path); });
}

constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"tolvi_quarn_begin", framework::on_worker<QuarnSlot>, entry_begin<QuarnSlot, kQuarnFolder>},
    {"tolvi_quarn_cancel", framework::on_worker<QuarnSlot>, entry_cancel},
    {"tolvi_quarn_chunk", framework::on_worker<QuarnSlot>, entry_chunk<QuarnSlot>},
    {"tolvi_quarn_install", framework::on_worker<QuarnSlot>, entry_install},
    {"tolvi_quarn_installed", framework::on_pool, entry_installed},
    {"tolvi_quarn_launch", framework::on_pool, entry_launch},
    {"tolvi_update_begin", framework::on_worker<UpdateSlot>, entry_begin<UpdateSlot, kUpdateFolder>},
    {"tolvi_update_chunk", framework::on_worker<UpdateSlot>, entry_chunk<UpdateSlot, emit_update_progress>},
    {"tolvi_update_install", framework::on_worker<UpdateSlot>, entry_update_install},
});

static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace quarn
