#include "main/self_update.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/ascii.hpp"
#include "base/expected.hpp"
#include "base/os_error.hpp"
#include "base/thread_start.hpp"
#include "base/utf8.hpp"
#include "platform/spawn.hpp"

namespace shell {
namespace {

constexpr std::chrono::milliseconds kExitDelay{900};

}  // namespace

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
    if (total == 0) {
        return -1;
    }
    const unsigned __int128 rounded = (static_cast<unsigned __int128>(received) * 200 + total) /
                                      (static_cast<unsigned __int128>(total) * 2);
    return rounded > 100 ? 100 : static_cast<std::int32_t>(rounded);
}

nlohmann::ordered_json update_progress(std::uint64_t received, std::uint64_t total) {
    return {{"received", received}, {"total", total}, {"percent", update_percent(received, total)}};
}

std::expected<std::uint64_t, std::string> update_chunk(framework::App& app, quarn::UpdateSlot& slot,
                                                       std::string_view data) {
    auto entry = quarn::append_chunk(slot, data);
    if (!entry) {
        return std::unexpected(entry.error());
    }
    if (framework::Host* host = app.host()) {
        host->emit(std::string(kUpdateProgressEvent), update_progress(entry->received, entry->total));
    }
    return entry->received;
}

InstallerStart update_installer_start(const std::string& path) {
    if (base::ends_with_ignoring_ascii_case(path, ".exe") || base::ends_with_ignoring_ascii_case(path, ".msi")) {
        return {"cmd", {"/C", "start", "", path, "/S", "/UPDATE", "/R"}};
    }
    if (base::ends_with_ignoring_ascii_case(path, ".appimage")) {
        return {path, {}};
    }
    return {"xdg-open", {path}};
}

std::expected<std::string, std::string> update_install(framework::App& app, quarn::UpdateSlot& slot,
                                                       const platform::InstallerVerifier& verifier) {
    const auto download = quarn::peek_download(slot);
    if (!download) {
        return std::unexpected(download.error());
    }
    if (!quarn::is_complete(*download)) {
        return std::unexpected(std::string(quarn::kIncompleteDownload));
    }
    if (download->total != 0 && download->total != download->received) {
        return std::unexpected("size mismatch");
    }
    if (auto verified = verifier.verify(download->path); !verified) {
        return std::unexpected(verified.error());
    }
    const InstallerStart start = update_installer_start(download->path);
    // A downloaded file is not executable; the AppImage runs by itself once it is checked.
    if (start.program == download->path && ::chmod(download->path.c_str(), 0700) != 0) {
        return std::unexpected("Failed to start installer: " + base::os_error_text(errno));
    }
    if (auto started = platform::start_without_waiting(start.program, start.args); !started) {
        return std::unexpected("Failed to start installer: " + started.error());
    }
    base::log_dropped("update: delayed exit", base::start_detached_thread([&app] { delayed_exit(app); }));
    return base::lossy_utf8(download->path);
}

void delayed_exit(framework::App& app) {
    std::this_thread::sleep_for(kExitDelay);
    if (framework::Host* host = app.host()) {
        host->exit(0);
        return;
    }
    std::exit(0);
}

}  // namespace shell
