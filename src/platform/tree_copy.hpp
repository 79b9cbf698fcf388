#pragma once

#include "platform/change_failure.hpp"

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// What a copy keeps of what it copies.
enum class CopyRules {
    // A copy of its own: links are followed, every item belongs to the caller, files and folders get
    // their permission bits (never setuid, setgid or sticky) as far as the umask allows, and files
    // their last-write time. A link back to the copied folder, to one above it or to a folder of the
    // copy itself is a loop.
    copy,
    // The copy that takes the place of a rename between file systems, keeping what a rename keeps:
    // links as links with the same target text, hard links within the tree, holes, owner and group,
    // the whole mode, extended attributes where the target takes them, and access and last-write
    // times. A file system mounted at or below the source is busy, as a rename finds it.
    move,
};

// The answer when a copy meets something that is neither a regular file, a folder nor a link.
inline constexpr std::string_view kSpecialFileRefusal = "cannot copy a special file";

// One copy of a file, a link or a folder tree. The tree is walked from the descriptor of each
// folder, so a link is resolved one at a time and no path grows with the depth.
class TreeCopy {
public:
    // Opens the source; nothing is written yet.
    [[nodiscard]] static std::expected<TreeCopy, ChangeFailure> open(const std::string& source, CopyRules rules);
    TreeCopy(TreeCopy&& other) noexcept;
    TreeCopy& operator=(TreeCopy&& other) noexcept;
    TreeCopy(const TreeCopy&) = delete;
    TreeCopy& operator=(const TreeCopy&) = delete;
    ~TreeCopy();

    // True when the top item is a folder.
    [[nodiscard]] bool folder() const;

    // Makes the top item at target, never replacing one: a name that is taken fails with the
    // reason std::errc::file_exists.
    [[nodiscard]] std::expected<void, ChangeFailure> start_at(const std::string& target);

    // Copies everything below the top item; the first failure ends the copy. However it ends, each
    // folder it made carries the mode it was made for. A failed file leaves no part of itself.
    [[nodiscard]] std::expected<void, ChangeFailure> run();

    // Removes what this copy made and nothing else: an item that another program put into the copy
    // stays, and so do the folders that hold it.
    [[nodiscard]] std::expected<void, ChangeFailure> undo();

    // What is left at the source's place of the items copied so far: all of them, some, or none
    // (the top item is gone or another has taken its name).
    enum class Left { all, some, none };
    [[nodiscard]] Left left_at_source() const;

private:
    struct State;
    explicit TreeCopy(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace platform
