#include "quarn/commands.hpp"

#include <array>

#include "framework/command_args.hpp"
#include "quarn/catalogue_install.hpp"
#include "quarn/download_slot.hpp"
#include "quarn/installed_programs.hpp"
#include "quarn/program_launch.hpp"
#include "quarn/slot_command.hpp"

namespace quarn {
namespace {

using framework::Answer;
using framework::CommandArgs;
using framework::CommandCall;

void entry_chunk(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<QuarnSlot>("slot");
    const auto data = args.text("data");
    args.answer([&]() -> Answer {
        const auto entry = append_chunk(*slot, data);
        if (!entry) {
            return std::unexpected(entry.error());
        }
        return entry->received;
    });
}

void entry_cancel(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<QuarnSlot>("slot");
    args.answer([&]() -> Answer {
        if (auto cancelled = cancel_download(*slot); !cancelled) {
            return std::unexpected(cancelled.error());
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
        call.resolver.answer(std::unexpected(download.error()));
        return;
    }
    call.app->tasks().spawn(
        [name = call.name, resolver = std::move(call.resolver), download = std::move(*download)]() mutable {
            framework::answer_guarded(
                name, resolver, [&] { resolver.answer(verify_and_install(download, platform::InstallerVerifier())); });
        });
}

void entry_installed(CommandCall& call) {
    CommandArgs(call).answer([]() -> Answer { return installed_programs_job(); });
}

// Listing a program's folder may wait on a slow disk, so the body runs off the window's thread.
void entry_launch(CommandCall& call) {
    CommandArgs args(call);
    auto path = args.text("path");
    if (!args.ok()) {
        return;
    }
    call.app->tasks().spawn([name = call.name, resolver = std::move(call.resolver), path = std::move(path)]() mutable {
        framework::answer_guarded(name, resolver, [&] { resolver.answer(launch_program(path)); });
    });
}

constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"tolvi_quarn_begin", framework::on_worker<QuarnSlot>, entry_begin<QuarnSlot, kQuarnFolder>},
    {"tolvi_quarn_cancel", framework::on_worker<QuarnSlot>, entry_cancel},
    {"tolvi_quarn_chunk", framework::on_worker<QuarnSlot>, entry_chunk},
    {"tolvi_quarn_install", framework::on_worker<QuarnSlot>, entry_install},
    {"tolvi_quarn_installed", framework::on_pool, entry_installed},
    {"tolvi_quarn_launch", framework::on_window, entry_launch},
});

static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace quarn
