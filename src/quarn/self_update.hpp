#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app.hpp"
#include "platform/code_signature.hpp"
#include "quarn/download_slot.hpp"

namespace quarn {

inline constexpr std::string_view kUpdateProgressEvent = "tolvi://update-progress";

// received / total as a whole percent, halves rounded up, at most 100; -1 when total is unknown.
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

// {"received","total","percent"}, in this order.
nlohmann::ordered_json update_progress(std::uint64_t received, std::uint64_t total);

// Tells every listening page, and the shell's own listeners, how far the update download is:
// the chunk command's report after each chunk.
void emit_update_progress(framework::App& app, const PendingDownload& entry);

// The program and arguments that start an update installer.
struct InstallerStart {
    std::string program;
    std::vector<std::string> args;
};
InstallerStart update_installer_start(const std::string& path);

// tolvi_update_install: moves the download into a folder of its own, checks it and its
// signature there, starts that very file without waiting and ends the program shortly after;
// the slot is then empty. A check or start that fails moves the file back and leaves the entry,
// so the page may go on. Once an update has started, it and the slot's other commands answer
// kUpdateStarted. Answers the path that the begin command answered.
[[nodiscard]] std::expected<std::string, std::string> update_install(framework::App& app, UpdateSlot& slot,
                                                                     const platform::InstallerVerifier& verifier);

// Ends the program with code 0 after 900 ms, giving the installer time to take over.
void delayed_exit(framework::App& app);

}  // namespace quarn
