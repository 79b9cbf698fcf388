#pragma once

#include <string_view>
#include <type_traits>

#include "base/expected.hpp"
#include "framework/command_args.hpp"
#include "framework/command_row.hpp"
#include "quarn/download_slot.hpp"

namespace quarn {

// The begin command of a slot whose downloads go to Folder: answers the new file's path.
template <class Slot, const std::string_view& Folder>
void entry_begin(framework::CommandCall& call) {
    framework::CommandArgs args(call);
    auto slot = args.state<Slot>("slot");
    const auto filename = args.text("filename");
    const auto total = args.opt_u64("total");
    args.answer([&]() -> framework::Answer {
        if (const auto refused = refusal_of(*slot)) {
            return std::unexpected(std::string(*refused));
        }
        return begin_download(*slot, Folder, filename, total);
    });
}

// The chunk command of a slot: appends the page's base64 bytes and answers the bytes received
// so far. A slot whose progress is followed names its Report, which is told the entry after
// each chunk, once the slot's lock is released.
template <class Slot, auto Report = nullptr>
void entry_chunk(framework::CommandCall& call) {
    framework::CommandArgs args(call);
    auto slot = args.state<Slot>("slot");
    const auto data = args.text("data");
    args.answer([&]() -> framework::Answer {
        if (const auto refused = refusal_of(*slot)) {
            return std::unexpected(std::string(*refused));
        }
        const auto entry = append_chunk(*slot, data);
        if (!entry) {
            return base::error_of(entry);
        }
        if constexpr (!std::is_null_pointer_v<decltype(Report)>) {
            Report(args.app(), *entry);
        }
        return entry->received;
    });
}

}  // namespace quarn
