#pragma once

#include <string_view>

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
    args.answer([&]() -> framework::Answer { return begin_download(*slot, Folder, filename, total); });
}

}  // namespace quarn
