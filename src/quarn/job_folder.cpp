#include "quarn/job_folder.hpp"

#include "base/expected.hpp"
#include "base/lines.hpp"
#include "base/whole_number.hpp"
#include "platform/change_failure.hpp"
#include "platform/files.hpp"
#include "platform/private_files.hpp"
#include "platform/process_control.hpp"
#include "platform/processes.hpp"
#include "quarn/download_slot.hpp"

namespace quarn {
namespace {

// The processes that use a job's folder, one "<pid> <start ticks>" a line. Installer names
// never begin with a dot, so it cannot meet the job's file.
constexpr std::string_view kUsersNote = ".users";
constexpr std::size_t kMaxNoteBytes = 4096;
constexpr std::string_view kJobPrefix = "job-";

std::string folder_of(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

// The note's line for a running process; nothing when it has ended already.
std::optional<std::string> user_line(std::uint32_t pid) {
    const auto ticks = platform::running_start_ticks(pid);
    if (!ticks) {
        return std::nullopt;
    }
    return std::to_string(pid) + " " + std::to_string(*ticks) + "\n";
}

[[nodiscard]] std::expected<void, std::string> add_user(const std::string& folder, std::uint32_t pid) {
    auto opened = platform::PrivateFolder::open(folder, false);
    if (!opened) {
        return base::error_of(std::move(opened));
    }
    const auto line = user_line(pid);
    if (!line) {
        return {};
    }
    return opened->replace(kUsersNote, opened->read_small(kUsersNote, kMaxNoteBytes).value_or("") + *line);
}

// Whether a process that the note names still runs.
bool in_use(const std::string& note) {
    bool used = false;
    base::for_each_line(note, [&](std::string_view line) {
        const auto blank = line.find(' ');
        if (blank == std::string_view::npos) {
            return true;
        }
        const auto pid = base::whole_number<std::uint32_t>(line.substr(0, blank));
        const auto ticks = base::whole_number<std::uint64_t>(line.substr(blank + 1));
        if (!pid || !ticks) {
            return true;
        }
        used = platform::running_start_ticks(*pid) == *ticks;
        return !used;
    });
    return used;
}

// Removes a job's folder that holds nothing but its note.
[[nodiscard]] std::expected<void, std::string> remove_job_folder(const std::string& folder) {
    if (auto opened = platform::PrivateFolder::open(folder, false)) {
        base::log_dropped("download: delete the job's note", opened->remove(kUsersNote));
    }
    return platform::remove_empty_folder(folder);
}

}  // namespace

std::expected<std::string, std::string> move_to_job_folder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = folder_of(path);
    // No start of the subsystem clears the folder out between its making and its note.
    const auto adding = platform::FolderLock::take(folder, platform::FolderLock::Kind::shared);
    // A download folder that is gone took the download with it.
    if (!adding) {
        return std::unexpected(std::string(kIncompleteDownload));
    }
    auto job = platform::make_private_subfolder(folder, kJobPrefix);
    if (!job) {
        return base::error_of(std::move(job));
    }
    if (auto noted = add_user(*job, platform::own_pid()); !noted) {
        base::log_dropped("download: remove the job folder", remove_job_folder(*job));
        return base::error_of(std::move(noted));
    }
    std::string moved = *job + path.substr(slash);
    if (!platform::rename_no_replace(path, moved)) {
        base::log_dropped("download: remove the job folder", remove_job_folder(*job));
        return std::unexpected(std::string(kIncompleteDownload));
    }
    return moved;
}

void note_installer(const std::string& moved, int pid) {
    base::log_dropped("download: note the installer", add_user(folder_of(moved), static_cast<std::uint32_t>(pid)));
}

std::expected<void, std::string> move_back(const std::string& moved, const std::string& path) {
    if (auto back = platform::rename_no_replace(moved, path); !back) {
        return platform::text_of(std::move(back));
    }
    return remove_job_folder(folder_of(moved));
}

void remove_job(const std::string& moved) {
    base::log_dropped("download: delete the file", platform::remove_file(moved));
    base::log_dropped("download: remove the job folder", remove_job_folder(folder_of(moved)));
}

void remove_ended_jobs(const std::string& download_folder) {
    const auto clearing = platform::FolderLock::take(download_folder, platform::FolderLock::Kind::exclusive);
    if (!clearing) {
        return;
    }
    const auto entries = platform::read_folder(download_folder);
    if (!entries) {
        return;
    }
    for (const auto& entry : *entries) {
        if (entry.kind != platform::EntryKind::folder || !entry.name.starts_with(kJobPrefix)) {
            continue;
        }
        const std::string job = download_folder + "/" + entry.name;
        auto opened = platform::PrivateFolder::open(job, false);
        if (!opened || in_use(opened->read_small(kUsersNote, kMaxNoteBytes).value_or(""))) {
            continue;
        }
        base::log_dropped("download: remove an ended job's folder", platform::as_text(platform::remove_tree(job)));
    }
}

}  // namespace quarn
