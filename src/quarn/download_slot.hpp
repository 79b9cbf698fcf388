#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/guarded.hpp"

namespace quarn {

inline constexpr std::string_view kStatePoisoned = "state poisoned";
inline constexpr std::string_view kNoDownload = "no download in progress";
inline constexpr std::string_view kIncompleteDownload = "incomplete download";
inline constexpr std::string_view kUpdateStarted = "an update has already started";

// One download in progress: the file in the download folder, the size that the page
// announced (0 when unknown) and the bytes appended so far.
struct PendingDownload {
    std::string path;
    std::uint64_t total = 0;
    std::uint64_t received = 0;
};

// One lock over at most one download. A lock broken by a failed holder answers
// "state poisoned" for good.
using DownloadSlot = base::Guarded<std::optional<PendingDownload>>;

// The self-update download and the catalogue download: two slots of one shape, told
// apart by type so that each is registered once and has a serial worker of its own
// (framework::on_worker<Slot>): each slot's commands run in the order they came.
struct UpdateSlot : DownloadSlot {
    // Set once an update installer has started: the program ends shortly, and until then no
    // second update may start beside the first.
    std::atomic<bool> started{false};
};
struct QuarnSlot : DownloadSlot {};

// The refusal that a slot's commands answer before they touch it: none for the catalogue
// slot; for the update slot, kUpdateStarted once an update has started.
inline std::optional<std::string_view> refusal_of(const DownloadSlot&) {
    return std::nullopt;
}
inline std::optional<std::string_view> refusal_of(const UpdateSlot& slot) {
    return slot.started ? std::optional<std::string_view>(kUpdateStarted) : std::nullopt;
}

// Download folders directly under the user's temporary folder.
inline constexpr std::string_view kUpdateFolder = "tolvi-update";
inline constexpr std::string_view kQuarnFolder = "tolvi-quarn";

// <temp>/<folder>.
std::string download_folder(std::string_view folder);

// Announces a download: cleans the name, makes the private folder, creates the file empty
// and makes it the slot's entry (a replaced entry's file stays). Answers the file's path.
[[nodiscard]] std::expected<std::string, std::string> begin_download(DownloadSlot& slot, std::string_view folder,
                                                                     std::string_view filename,
                                                                     std::optional<std::uint64_t> total);

// Appends one base64 chunk to the slot's file; answers the entry after it.
[[nodiscard]] std::expected<PendingDownload, std::string> append_chunk(DownloadSlot& slot, std::string_view data);

// Empties the slot and deletes the file it held.
[[nodiscard]] std::expected<void, std::string> cancel_download(DownloadSlot& slot);

// A copy of the slot's entry, which stays.
[[nodiscard]] std::expected<PendingDownload, std::string> peek_download(DownloadSlot& slot);

// The slot's entry, which leaves the slot.
[[nodiscard]] std::expected<PendingDownload, std::string> take_download(DownloadSlot& slot);

// The file holds exactly what the chunks appended.
bool is_complete(const PendingDownload& download);

}  // namespace quarn
