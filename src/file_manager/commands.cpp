#include "file_manager/commands.hpp"

#include "file_manager/changes.hpp"
#include "file_manager/listing.hpp"
#include "file_manager/preview.hpp"
#include "file_manager/roots.hpp"
#include "file_manager/search.hpp"
#include "file_manager/transfer.hpp"
#include "framework/command_args.hpp"

#include <array>

namespace fm {
namespace {

using framework::CommandArgs;
using framework::CommandCall;

// Each entry reads the arguments, then the body applies the gate to the built-in panel address.
// The commands whose body takes the path alone.
using PathBody = std::expected<nlohmann::json, std::string> (*)(const std::string& path,
                                                                std::string_view panel_start_url);

template <PathBody Body>
void entry_on_path(CommandCall& call) {
    CommandArgs args(call);
    const auto path = args.text("path");
    args.answer([&] { return Body(path, context::panel_start_url()); });
}

// Bodies with limits of their own before the panel address, called with their default limits.
constexpr PathBody preview_body = [](const std::string& path, std::string_view panel) {
    return fm_preview(path, {}, panel);
};
constexpr PathBody props_body = [](const std::string& path, std::string_view panel) {
    return fm_props(path, {}, panel);
};

// The commands that take a list of sources and a destination folder.
using TransferBody = std::expected<nlohmann::json, std::string> (*)(const std::vector<std::string>& sources,
                                                                    const std::string& dest,
                                                                    std::string_view panel_start_url);

template <TransferBody Body>
void entry_on_sources(CommandCall& call) {
    CommandArgs args(call);
    const auto sources = args.text_list("sources");
    const auto dest = args.text("dest");
    args.answer([&] { return Body(sources, dest, context::panel_start_url()); });
}

void entry_rename(CommandCall& call) {
    CommandArgs args(call);
    const auto path = args.text("path");
    const auto name = args.text("name");
    args.answer([&] { return fm_rename(path, name); });
}

void entry_roots(CommandCall& call) {
    CommandArgs(call).answer([] { return fm_roots(); });
}

void entry_search(CommandCall& call) {
    CommandArgs args(call);
    const auto root = args.text("root");
    const auto query = args.text("query");
    const auto limit = args.opt_u64("limit");
    args.answer([&] { return fm_search(root, query, limit); });
}

void entry_trash(CommandCall& call) {
    CommandArgs args(call);
    const auto paths = args.text_list("paths");
    args.answer([&] { return fm_trash(paths); });
}

// Names the file commands' own worker.
struct Worker;

// Every command runs in order on the file worker: a walk or a copy never holds up the window, and
// a page that makes a folder and then lists its parent sees the folder.
constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"fm_copy", framework::on_worker<Worker>, entry_on_sources<fm_copy>},
    {"fm_list", framework::on_worker<Worker>, entry_on_path<fm_list>},
    {"fm_mkdir", framework::on_worker<Worker>, entry_on_path<fm_mkdir>},
    {"fm_move", framework::on_worker<Worker>, entry_on_sources<fm_move>},
    {"fm_new_file", framework::on_worker<Worker>, entry_on_path<fm_new_file>},
    {"fm_open", framework::on_worker<Worker>, entry_on_path<fm_open>},
    {"fm_preview", framework::on_worker<Worker>, entry_on_path<preview_body>},
    {"fm_props", framework::on_worker<Worker>, entry_on_path<props_body>},
    {"fm_rename", framework::on_worker<Worker>, entry_rename},
    {"fm_roots", framework::on_worker<Worker>, entry_roots},
    {"fm_search", framework::on_worker<Worker>, entry_search},
    {"fm_trash", framework::on_worker<Worker>, entry_trash},
});
static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace fm
