/*
 * Checks which shells are offered, first with fixed rows and a made-up set of existing paths, then
 * with the real list of this machine. The first test passes a lookup in the set to probe_shells in
 * place of a look at the disk, so its results are the same everywhere. The second pins only what
 * holds on any machine: the last entry and the shape of each.
 */
#include "terminal/shell_list.hpp"

#include "terminal/panel_gate.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

// The Windows rows serve as data for the probing rules.
std::vector<platform::ShellRow> windows_rows() {
    // The third part lists alternative paths, best first. The closing flag keeps a row in the list
    // even when none of its paths exists, which here applies to cmd alone.
    return {
        {"powershell", "shell-ps", {"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"}, false},
        {"pwsh",
         "shell-ps7",
         {"C:\\Program Files\\PowerShell\\7\\pwsh.exe", "C:\\Program Files\\PowerShell\\6\\pwsh.exe"},
         false},
        {"cmd", "shell-cmd", {"C:\\Windows\\System32\\cmd.exe"}, true},
        {"wsl", "shell-wsl", {"C:\\Windows\\System32\\wsl.exe"}, false},
    };
}

nlohmann::json ids_and_paths(const std::set<std::string>& existing) {
    const auto rows = windows_rows();
    const nlohmann::json shells = terminal::probe_shells(
        rows, [&](std::string_view path) { return existing.contains(std::string(path)); });
    nlohmann::json found = nlohmann::json::array();
    for (const auto& shell : shells) {
        found.push_back({shell.at("id"), shell.at("path")});
    }
    return found;
}

TEST(ProbeShells, FirstExistingAlternativeAndTheAlwaysListedRow) {
    const std::string ps7 = "C:\\Program Files\\PowerShell\\7\\pwsh.exe";
    const std::string ps6 = "C:\\Program Files\\PowerShell\\6\\pwsh.exe";
    const std::string cmd = "C:\\Windows\\System32\\cmd.exe";
    // json::array is spelled out because nlohmann::json would turn a bare list of pairs that start
    // with a string into an object.
    EXPECT_EQ(ids_and_paths({}), nlohmann::json::array({{"cmd", cmd}}));
    EXPECT_EQ(ids_and_paths({ps7, ps6}), nlohmann::json::array({{"pwsh", ps7}, {"cmd", cmd}}));
    EXPECT_EQ(ids_and_paths({ps6, "C:\\Windows\\System32\\wsl.exe"}),
              nlohmann::json::array({{"pwsh", ps6}, {"cmd", cmd}, {"wsl", "C:\\Windows\\System32\\wsl.exe"}}));
    const auto rows = windows_rows();
    // subspan(2, 1) is the cmd row alone. Nothing exists for this probe, so the row is listed with
    // its first path.
    EXPECT_EQ(terminal::probe_shells(std::span(rows).subspan(2, 1), [](std::string_view) { return false; }),
              nlohmann::json::parse(R"([{"id":"cmd","name":"shell-cmd","path":"C:\\Windows\\System32\\cmd.exe"}])"));
}

TEST(PtyShells, ListsTheShellsHereWithThePosixShellLastAndNothingOutsideTheTerminalApp) {
    const auto listed = terminal::pty_shells("https://panel.tolvi.test/app/terminal");
    ASSERT_TRUE(listed.has_value());
    const auto& shells = listed->at("shells");
    ASSERT_FALSE(shells.empty());
    EXPECT_EQ(shells.back(), (nlohmann::json{{"id", "sh"}, {"name", "shell-sh"}, {"path", "/bin/sh"}}));
    for (const auto& shell : shells) {
        EXPECT_EQ(shell.size(), 3U) << shell.dump();
    }
    EXPECT_EQ(terminal::pty_shells("https://panel.tolvi.test/app/system-monitor"),
              std::unexpected(std::string(terminal::kPanelApp.refusal)));
}

}  // namespace
