#include "quarn/self_update.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/ascii.hpp"
#include "base/expected.hpp"
#include "base/thread_start.hpp"
#include "base/utf8.hpp"
#include "platform/private_files.hpp"
#include "platform/spawn.hpp"
#include "quarn/job_folder.hpp"

namespace quarn {
namespace {

constexpr std::chrono::milliseconds kExitDelay{900};

std::unexpected<std::string> failure(std::string_view text) {
    return std::unexpected(std::string(text));
}

// The checks of a download that has left its shared name, then the start of that very file.
[[nodiscard]] std::expected<void, std::string> check_and_start(const PendingDownload& download,
                                                               const std::string& moved,
                                                               const platform::InstallerVerifier& verifier) {
    if (!is_complete(PendingDownload{moved, download.total, download.received})) {
        return failure(kIncompleteDownload);
    }
    if (download.total != 0 && download.total != download.received) {
        return failure("size mismatch");
    }
    if (auto verified = verifier.verify(moved); !verified) {
        return verified;
    }
    const InstallerStart start = update_installer_start(moved);
    // A downloaded file is not executable; the AppImage runs by itself once it is checked.
    if (start.program == moved) {
        if (auto runnable = platform::make_runnable(moved); !runnable) {
            return failure("Failed to start installer: " + runnable.error());
        }
    }
    // The updater's folder stays while it runs, after this program has ended too.
    platform::RunOptions options;
    options.on_start = [&moved](int pid, const std::string&) { note_installer(moved, pid); };
    if (auto started = platform::start_without_waiting(start.program, start.args, options); !started) {
        return failure("Failed to start installer: " + started.error());
    }
    return {};
}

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

void emit_update_progress(framework::App& app, const PendingDownload& entry) {
    if (framework::Host* host = app.host()) {
        host->emit(std::string(kUpdateProgressEvent), update_progress(entry.received, entry.total));
    }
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

std::expected<std::string, std::string> update_install(framework::App& app, UpdateSlot& slot,
                                                       const platform::InstallerVerifier& verifier) {
    if (const auto refused = refusal_of(slot)) {
        return failure(*refused);
    }
    const auto download = peek_download(slot);
    if (!download) {
        return base::error_of(download);
    }
    auto moved = move_to_job_folder(download->path);
    if (!moved) {
        return base::error_of(std::move(moved));
    }
    auto started = check_and_start(*download, *moved, verifier);
    if (!started) {
        // The page may send more chunks and try again, so the download goes back where it was.
        base::log_dropped("tolvi_update_install: move the download back", move_back(*moved, download->path));
        return base::error_of(std::move(started));
    }
    // The started file is the installer's now, and one updater at a time: the slot answers no
    // more commands until the program has ended.
    slot.started = true;
    base::log_dropped("tolvi_update_install: empty the slot", take_download(slot));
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

}  // namespace quarn
