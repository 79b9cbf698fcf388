#include "quarn/job_folder.hpp"

#include "base/expected.hpp"
#include "platform/change_failure.hpp"
#include "platform/files.hpp"
#include "platform/private_files.hpp"
#include "quarn/download_slot.hpp"

namespace quarn {
namespace {

std::string folder_of(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

}  // namespace

std::expected<std::string, std::string> move_to_job_folder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    auto job = platform::make_private_subfolder(path.substr(0, slash), "job-");
    if (!job) {
        return base::error_of(std::move(job));
    }
    std::string moved = *job + path.substr(slash);
    if (!platform::rename_no_replace(path, moved)) {
        base::log_dropped("download: remove the job folder", platform::remove_empty_folder(*job));
        return std::unexpected(std::string(kIncompleteDownload));
    }
    return moved;
}

std::expected<void, std::string> move_back(const std::string& moved, const std::string& path) {
    if (auto back = platform::rename_no_replace(moved, path); !back) {
        return platform::text_of(std::move(back));
    }
    return platform::remove_empty_folder(folder_of(moved));
}

void remove_job(const std::string& moved) {
    base::log_dropped("download: delete the file", platform::remove_file(moved));
    base::log_dropped("download: remove the job folder", platform::remove_empty_folder(folder_of(moved)));
}

}  // namespace quarn
