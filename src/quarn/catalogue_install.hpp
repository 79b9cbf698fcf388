#pragma once

#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/code_signature.hpp"
#include "quarn/download_slot.hpp"

namespace quarn {

// tolvi_quarn_install: takes the catalogue download out of the slot, moves it to a folder
// of its own so that the bytes checked are the bytes run, checks its size and signature,
// then runs it silently and waits. Answers {"exit": code}; a bad file is deleted.
[[nodiscard]] std::expected<nlohmann::json, std::string> install_download(QuarnSlot& slot,
                                                                          const platform::InstallerVerifier& verifier);

// The two halves of install_download: the slot's part, in its order, and the rest, which
// may take minutes and holds up no other command of the slot.
[[nodiscard]] std::expected<PendingDownload, std::string> take_for_install(QuarnSlot& slot);
[[nodiscard]] std::expected<nlohmann::json, std::string> verify_and_install(
    const PendingDownload& download, const platform::InstallerVerifier& verifier);

// The cmd line that runs an installer silently and waits for it.
std::vector<std::string> installer_command(const std::string& path);

// Runs the installer as the user's program, which the program's exit leaves running, and
// deletes it once it has ended; a file handed to the desktop's opener, and one whose start
// failed, stay for the next start of the subsystem to remove.
[[nodiscard]] std::expected<nlohmann::json, std::string> run_installer_job(const std::string& path);

}  // namespace quarn
