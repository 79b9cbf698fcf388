#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app.hpp"
#include "platform/code_signature.hpp"
#include "quarn/download_slot.hpp"

namespace shell {

inline constexpr std::string_view kUpdateProgressEvent = "tolvi://update-progress";

// received / total as a whole percent, halves rounded up, at most 100; -1 when total is unknown.
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

// {"received","total","percent"}, in this order.
nlohmann::ordered_json update_progress(std::uint64_t received, std::uint64_t total);

// tolvi_update_chunk (tolvi_update_begin is the download slots' own begin); the chunk tells every
// listening page how far it is.
[[nodiscard]] std::expected<std::uint64_t, std::string> update_chunk(framework::App& app, quarn::UpdateSlot& slot,
                                                                     std::string_view data);

// The program and arguments that start an update installer.
struct InstallerStart {
    std::string program;
    std::vector<std::string> args;
};
InstallerStart update_installer_start(const std::string& path);

// tolvi_update_install: checks the download and its signature, starts its installer
// without waiting and ends the program shortly after. The download stays, whatever happens.
[[nodiscard]] std::expected<std::string, std::string> update_install(framework::App& app, quarn::UpdateSlot& slot,
                                                                     const platform::InstallerVerifier& verifier);

// Ends the program with code 0 after 900 ms, giving the installer time to take over.
void delayed_exit(framework::App& app);

}  // namespace shell
