#include "quarn/catalogue_install.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/ascii.hpp"
#include "base/os_error.hpp"
#include "platform/private_files.hpp"
#include "platform/spawn.hpp"

namespace quarn {
namespace {

void remove_job(const std::string& path) {
    std::remove(path.c_str());
    ::rmdir(path.substr(0, path.find_last_of('/')).c_str());
}

// A page may begin a new download of the same name while this one is checked, so the file
// leaves the shared name before anything looks at it.
std::expected<std::string, std::string> move_to_job_folder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    auto job = platform::make_private_subfolder(path.substr(0, slash), "job-");
    if (!job) {
        std::remove(path.c_str());
        return std::unexpected(job.error());
    }
    std::string moved = *job + path.substr(slash);
    if (::rename(path.c_str(), moved.c_str()) != 0) {
        std::remove(path.c_str());
        ::rmdir(job->c_str());
        return std::unexpected(std::string(kIncompleteDownload));
    }
    return moved;
}

}  // namespace

std::vector<std::string> installer_command(const std::string& path) {
    if (base::ends_with_ignoring_ascii_case(path, ".msi")) {
        return {"/C", "start", "", "/wait", "msiexec", "/i", path, "/qn"};
    }
    return {"/C", "start", "", "/wait", path, "/S"};
}

std::expected<nlohmann::json, std::string> run_installer_job(const std::string& path) {
    // An installer may take a long while and print much; start /wait waits for all of it.
    platform::RunOptions options;
    options.time_limit = platform::kNoTimeLimit;
    options.inherit_output = true;
    const auto ran = platform::run_and_wait("cmd", installer_command(path), options);
    if (!ran) {
        return std::unexpected(ran.error());
    }
    remove_job(path);
    return nlohmann::json{{"exit", ran->exit_code}};
}

std::expected<PendingDownload, std::string> take_for_install(QuarnSlot& slot) {
    auto download = take_download(slot);
    if (!download) {
        return std::unexpected(download.error());
    }
    auto moved = move_to_job_folder(download->path);
    if (!moved) {
        return std::unexpected(moved.error());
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
        return std::unexpected(verified.error());
    }
    // A downloaded file is not executable; the AppImage runs by itself once it is checked.
    if (base::ends_with_ignoring_ascii_case(download.path, ".appimage") && ::chmod(download.path.c_str(), 0700) != 0) {
        const int errnum = errno;
        remove_job(download.path);
        return std::unexpected(base::os_error_text(errnum));
    }
    return run_installer_job(download.path);
}

std::expected<nlohmann::json, std::string> install_download(QuarnSlot& slot,
                                                            const platform::InstallerVerifier& verifier) {
    const auto download = take_for_install(slot);
    if (!download) {
        return std::unexpected(download.error());
    }
    return verify_and_install(*download, verifier);
}

}  // namespace quarn
