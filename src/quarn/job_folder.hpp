#pragma once

#include <expected>
#include <string>

namespace quarn {

// A download that is to run leaves the name that the page writes to for a folder of its own
// before anything looks at it, so the bytes checked are the bytes that run, whatever the page
// sends afterwards.

// Moves the file into a new private folder beside it and answers its new path. A file that
// cannot be moved stays where it was, and the answer is "incomplete download".
std::expected<std::string, std::string> move_to_job_folder(const std::string& path);

// Moves a job's file back to the name it came from and deletes the job's folder.
std::expected<void, std::string> move_back(const std::string& moved, const std::string& path);

// Deletes a job's file and its folder; a failure is logged and dropped.
void remove_job(const std::string& moved);

}  // namespace quarn
