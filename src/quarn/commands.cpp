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

void entry_begin(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<QuarnSlot>("slot");
    auto filename = args.text("filename");
    const auto total = args.opt_u64("total");
    answer_in_slot_order(args, call, std::move(slot), [filename = std::move(filename), total](QuarnSlot& s) -> Answer {
        return begin_download(s, kQuarnFolder, filename, total);
    });
}

void entry_chunk(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<QuarnSlot>("slot");
    auto data = args.text("data");
    answer_in_slot_order(args, call, std::move(slot), [data = std::move(data)](QuarnSlot& s) -> Answer {
        const auto entry = append_chunk(s, data);
        if (!entry) {
            return std::unexpected(entry.error());
        }
        return entry->received;
    });
}

void entry_cancel(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<QuarnSlot>("slot");
    answer_in_slot_order(args, call, std::move(slot), [](QuarnSlot& s) -> Answer {
        if (auto cancelled = cancel_download(s); !cancelled) {
            return std::unexpected(cancelled.error());
        }
        return nullptr;
    });
}

// The slot's part runs in its order; the check and the installer run beside it, so a long
// install holds up no later download.
void entry_install(CommandCall& call) {
    CommandArgs args(call);
    auto slot = args.state<QuarnSlot>("slot");
    static_cast<void>(args.opt_text("kind"));
    if (!args.ok()) {
        return;
    }
    framework::App& app = *call.app;
    slot->queue.post(app.tasks(), [&app, name = call.name, resolver = std::move(call.resolver), slot]() mutable {
        framework::answer_guarded(name, resolver, [&] {
            auto download = take_for_install(*slot);
            if (!download) {
                resolver.answer(std::unexpected(download.error()));
                return;
            }
            app.tasks().spawn([name, resolver = std::move(resolver), download = std::move(*download)]() mutable {
                framework::answer_guarded(name, resolver, [&] {
                    resolver.answer(verify_and_install(download, platform::InstallerVerifier()));
                });
            });
        });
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
    {"tolvi_quarn_begin", false, entry_begin},
    {"tolvi_quarn_cancel", false, entry_cancel},
    {"tolvi_quarn_chunk", false, entry_chunk},
    {"tolvi_quarn_install", true, entry_install},
    {"tolvi_quarn_installed", true, entry_installed},
    {"tolvi_quarn_launch", false, entry_launch},
});

static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace quarn
