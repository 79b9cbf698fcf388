#include "terminal/spawn_session.hpp"

#include "base/ascii.hpp"
#include "base/expected.hpp"
#include "base/nul_text.hpp"
#include "base/os_error.hpp"
#include "base/thread_start.hpp"
#include "platform/file_status.hpp"
#include "platform/home.hpp"
#include "platform/shells.hpp"
#include "terminal/panel_gate.hpp"
#include "terminal/pty_reader.hpp"

#include <algorithm>
#include <system_error>
#include <thread>

namespace terminal {
namespace {

// The program did start; kill it so that no shell or zombie outlives a failed spawn.
std::unexpected<std::string> abandon(platform::PtyChild& child, std::string answer) {
    child.kill();
    child.release();
    return std::unexpected(std::move(answer));
}

}  // namespace

platform::PtySize terminal_size(std::optional<std::uint16_t> cols, std::optional<std::uint16_t> rows) {
    return {rows ? std::max<std::uint16_t>(*rows, 2) : std::uint16_t{30},
            cols ? std::max<std::uint16_t>(*cols, 10) : std::uint16_t{100}};
}

std::optional<std::string> shell_argument(std::string_view program) {
    // PowerShell on Linux is "pwsh" without an ending.
    if (base::ends_with_ignoring_ascii_case(program, "powershell.exe") ||
        base::ends_with_ignoring_ascii_case(program, "pwsh.exe") || program == "pwsh" || program.ends_with("/pwsh")) {
        return "-NoLogo";
    }
    if (base::ends_with_ignoring_ascii_case(program, "cmd.exe")) {
        return "/k";
    }
    return std::nullopt;
}

std::optional<std::string> working_folder(const std::optional<std::string>& cwd) {
    if (cwd && platform::is_folder(*cwd)) {
        return cwd;
    }
    return platform::home_env();
}

std::expected<nlohmann::json, std::string> spawn_session(framework::App& app, SessionTable& table,
                                                         const std::optional<std::string>& shell,
                                                         const std::optional<std::string>& cwd,
                                                         std::optional<std::uint16_t> cols,
                                                         std::optional<std::uint16_t> rows,
                                                         std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(std::move(gate));
    }
    // Every system call would cut the text at the NUL and start or enter something else.
    if ((shell && base::contains_nul(*shell)) || (cwd && base::contains_nul(*cwd))) {
        return std::unexpected(std::string(base::kNulInTextRefusal));
    }
    auto pair = platform::open_pty(terminal_size(cols, rows));
    if (!pair) {
        return base::error_of(std::move(pair));
    }
    const std::string program = shell && !shell->empty() ? *shell : platform::default_shell();
    platform::PtyCommand command{
        program,
        {},
        working_folder(cwd),
        {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"TERM_PROGRAM", "TolviTerminal"}}};
    if (auto argument = shell_argument(program)) {
        command.args.push_back(std::move(*argument));
    }
    auto child = platform::spawn_on_pty(pair->program_side, command);
    if (!child) {
        return base::error_of(std::move(child));
    }
    // Only the shell holds the program side now, so the output ends when it and its jobs end.
    pair->program_side.reset();
    auto reader = pair->master.clone_reader();
    if (!reader) {
        return abandon(*child, std::move(reader.error()));
    }
    auto writer = pair->master.take_writer();
    if (!writer) {
        return abandon(*child, std::move(writer.error()));
    }

    std::uint32_t id = 0;
    {
        auto locked = table.guarded.lock();
        if (!locked) {
            *writer = {};
            *reader = {};
            return abandon(*child, std::string(kBusy));
        }
        id = insert_session(**locked, PtySession(std::move(pair->master), std::move(*writer), std::move(*child)));
    }
    auto started = base::start_detached_thread(
        [&app, id, reader = std::move(*reader)]() mutable { pty_reader(app, id, std::move(reader)); });
    if (!started) {
        if (auto locked = table.guarded.lock()) {
            if (auto session = (*locked)->sessions.extract(id)) {
                session.mapped().child.kill();
            }
        }
        return base::error_of(std::move(started));
    }
    return nlohmann::json{{"id", id}, {"shell", program}};
}

}  // namespace terminal
