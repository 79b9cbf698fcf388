#include "quarn/catalogue_install.hpp"

#include "base/ascii.hpp"
#include "base/expected.hpp"
#include "platform/private_files.hpp"
#include "platform/process_control.hpp"
#include "platform/spawn.hpp"
#include "quarn/job_folder.hpp"

namespace quarn {

std::vector<std::string> installer_command(const std::string& path) {
    if (base::ends_with_ignoring_ascii_case(path, ".msi")) {
        return {"/C", "start", "", "/wait", "msiexec", "/i", path, "/qn"};
    }
    return {"/C", "start", "", "/wait", path, "/S"};
}

std::expected<nlohmann::json, std::string> run_installer_job(const std::string& path) {
    // An installer may take a long while and print much; start /wait waits for all of it. It is
    // the user's: closing the window leaves it running, and its folder stays until it has ended.
    platform::RunOptions options;
    options.time_limit = platform::kNoTimeLimit;
    options.inherit_output = true;
    options.users_program = true;
    bool handed_on = false;
    options.on_start = [&](int pid, const std::string& program) {
        note_installer(path, pid);
        handed_on = handed_on || platform::is_desktop_opener(program);
    };
    const auto ran = platform::run_and_wait("cmd", installer_command(path), options);
    if (!ran) {
        return base::error_of(ran);
    }
    // The program that the opener handed the file to reads it later; the next start removes it.
    if (!handed_on) {
        remove_job(path);
    }
    return nlohmann::json{{"exit", ran->exit_code}};
}

std::expected<PendingDownload, std::string> take_for_install(QuarnSlot& slot) {
    auto download = take_download(slot);
    if (!download) {
        return download;
    }
    auto moved = move_to_job_folder(download->path);
    if (!moved) {
        base::log_dropped("tolvi_quarn_install: delete the download", platform::remove_file(download->path));
        return base::error_of(std::move(moved));
    }
    download->path = *moved;
    if (!is_complete(*download) || (download->total != 0 && download->total != download->received)) {
        remove_job(download->path);
        return std::unexpected(std::string(kIncompleteDownload));
    }
    return download;
}

std::expected<nlohmann::json, std::string> verify_and_install(const PendingDownload& download,
                                                              const platform::InstallerVerifier& verifier) {
    if (auto verified = verifier.verify(download.path); !verified) {
        remove_job(download.path);
        return base::error_of(std::move(verified));
    }
    // A downloaded file is not executable; the AppImage runs by itself once it is checked.
    if (base::ends_with_ignoring_ascii_case(download.path, ".appimage")) {
        if (auto runnable = platform::make_runnable(download.path); !runnable) {
            remove_job(download.path);
            return base::error_of(std::move(runnable));
        }
    }
    return run_installer_job(download.path);
}

std::expected<nlohmann::json, std::string> install_download(QuarnSlot& slot,
                                                            const platform::InstallerVerifier& verifier) {
    const auto download = take_for_install(slot);
    if (!download) {
        return base::error_of(download);
    }
    return verify_and_install(*download, verifier);
}

}  // namespace quarn
