#pragma once

#include <expected>
#include <string>

namespace quarn {

// A download that is to run leaves the name that the page writes to for a folder of its own
// before anything looks at it, so the bytes checked are the bytes that run, whatever the page
// sends afterwards. The folder notes the processes that use it (this program, then the
// installer once started): a start of the subsystem, this program's next or another copy's,
// removes only folders whose processes have all ended, and never one whose note is still being
// written (platform::FolderLock on the download folder).

// Moves the file into a new private folder beside it and answers its new path. A file that is
// gone, with its download folder or alone, or cannot be moved answers "incomplete download";
// a file that is there stays where it was, and no folder is left.
[[nodiscard]] std::expected<std::string, std::string> move_to_job_folder(const std::string& path);

// Notes a started installer in the job's folder, which then stays as long as it runs, also
// after this program has ended.
void note_installer(const std::string& moved, int pid);

// Moves a job's file back to the name it came from and deletes the job's folder.
[[nodiscard]] std::expected<void, std::string> move_back(const std::string& moved, const std::string& path);

// Deletes a job's file and its folder; a failure is logged and dropped.
void remove_job(const std::string& moved);

// Removes the job folders in the download folder whose noted processes have all ended: those
// left by a program that ended before its installer, and those kept for the desktop's opener.
void remove_ended_jobs(const std::string& download_folder);

}  // namespace quarn
