#include "terminal/commands.hpp"

#include "framework/command_args.hpp"
#include "terminal/session_commands.hpp"
#include "terminal/shell_list.hpp"
#include "terminal/spawn_session.hpp"

#include <array>

namespace terminal {
namespace {

using framework::CommandArgs;
using framework::CommandCall;

void entry_shells(CommandCall& call) {
    CommandArgs(call).answer([] { return pty_shells(); });
}

void entry_spawn(CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<SessionTable>("state");
    const auto shell = args.opt_text("shell");
    const auto cwd = args.opt_text("cwd");
    const auto cols = args.opt_u16("cols");
    const auto rows = args.opt_u16("rows");
    args.answer([&] { return spawn_session(args.app(), *state, shell, cwd, cols, rows); });
}

void entry_write(CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<SessionTable>("state");
    const auto id = args.u32("id");
    const auto data = args.text("data");
    args.answer([&] { return pty_write(*state, id, data); });
}

void entry_resize(CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<SessionTable>("state");
    const auto id = args.u32("id");
    const auto cols = args.u16("cols");
    const auto rows = args.u16("rows");
    args.answer([&] { return pty_resize(*state, id, cols, rows); });
}

void entry_kill(CommandCall& call) {
    CommandArgs args(call);
    auto state = args.state<SessionTable>("state");
    const auto id = args.u32("id");
    args.answer([&] { return pty_kill(*state, id); });
}

// Names the terminal's own worker.
struct Worker;

// Every command runs in order on the terminal's worker: a write that waits for a program
// that reads no input holds up the later terminal calls, never the window, and input,
// resizing and killing keep the order the page sent them in.
constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"pty_kill", framework::on_worker<Worker>, entry_kill},
    {"pty_resize", framework::on_worker<Worker>, entry_resize},
    {"pty_shells", framework::on_worker<Worker>, entry_shells},
    {"pty_spawn", framework::on_worker<Worker>, entry_spawn},
    {"pty_write", framework::on_worker<Worker>, entry_write},
});
static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace terminal
