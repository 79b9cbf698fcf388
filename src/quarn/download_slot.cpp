#include "quarn/download_slot.hpp"

#include "base/base64_decode.hpp"
#include "base/expected.hpp"
#include "base/utf8.hpp"
#include "platform/private_files.hpp"
#include "quarn/installer_name.hpp"

namespace quarn {
namespace {

std::unexpected<std::string> failure(std::string_view text) {
    return std::unexpected(std::string(text));
}

// Runs `use` on the slot's entry under the slot's lock; an empty or broken slot answers its text.
template <class Use>
std::expected<PendingDownload, std::string> with_entry(DownloadSlot& slot, Use use) {
    auto locked = slot.lock();
    if (!locked) {
        return failure(kStatePoisoned);
    }
    auto& entry = **locked;
    if (!entry) {
        return failure(kNoDownload);
    }
    return use(entry);
}

// The slot's entry, left in the slot or taken out of it.
std::expected<PendingDownload, std::string> copy_entry(DownloadSlot& slot, bool take) {
    return with_entry(slot,
                      [take](std::optional<PendingDownload>& entry) -> std::expected<PendingDownload, std::string> {
                          PendingDownload copy = *entry;
                          if (take) {
                              entry.reset();
                          }
                          return copy;
                      });
}

}  // namespace

std::string download_folder(std::string_view folder) {
    return platform::temp_folder() + "/" + std::string(folder);
}

std::expected<std::string, std::string> begin_download(DownloadSlot& slot, std::string_view folder,
                                                       std::string_view filename, std::optional<std::uint64_t> total) {
    const auto name = check_installer_name(filename);
    if (!name) {
        return base::error_of(name);
    }
    const std::string folder_path = download_folder(folder);
    if (auto made = platform::ensure_private_folder(folder_path); !made) {
        return base::error_of(std::move(made));
    }
    std::string path = folder_path + "/" + *name;
    if (auto created = platform::create_empty_file(path); !created) {
        return base::error_of(std::move(created));
    }
    auto locked = slot.lock();
    if (!locked) {
        return failure(kStatePoisoned);
    }
    **locked = PendingDownload{path, total.value_or(0), 0};
    return base::lossy_utf8(path);
}

std::expected<PendingDownload, std::string> append_chunk(DownloadSlot& slot, std::string_view data) {
    const auto bytes = base::decode_base64(data);
    if (!bytes) {
        return base::error_of(bytes);
    }
    return with_entry(slot, [&](std::optional<PendingDownload>& entry) -> std::expected<PendingDownload, std::string> {
        if (auto appended = platform::append_to_file(entry->path, *bytes); !appended) {
            return base::error_of(std::move(appended));
        }
        entry->received += bytes->size();
        return *entry;
    });
}

std::expected<void, std::string> cancel_download(DownloadSlot& slot) {
    auto taken = take_download(slot);
    if (!taken && taken.error() == kStatePoisoned) {
        return base::error_of(std::move(taken));
    }
    if (taken) {
        base::log_dropped("tolvi_quarn_cancel: delete the download", platform::remove_file(taken->path));
    }
    return {};
}

std::expected<PendingDownload, std::string> peek_download(DownloadSlot& slot) {
    return copy_entry(slot, false);
}

std::expected<PendingDownload, std::string> take_download(DownloadSlot& slot) {
    return copy_entry(slot, true);
}

bool is_complete(const PendingDownload& download) {
    const auto size = platform::regular_file_size(download.path);
    return size && *size != 0 && *size == download.received;
}

}  // namespace quarn
