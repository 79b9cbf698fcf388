#include "file_manager/commands.hpp"

#include "file_manager/changes.hpp"
#include "file_manager/listing.hpp"
#include "file_manager/preview.hpp"
#include "file_manager/roots.hpp"
#include "file_manager/search.hpp"
#include "file_manager/transfer.hpp"
#include "framework/command_args.hpp"
#include "framework/command_row.hpp"

#include <array>
#include <utility>

namespace fm {
namespace {

using framework::CommandArgs;
using framework::CommandCall;

// The tag of the file commands' one worker thread.
struct Worker;

// Each entry reads the arguments, then the body applies the gate to the panel address it is given.
// The commands whose body takes the path alone.
using PathBody = std::expected<nlohmann::json, std::string> (*)(const std::string& path, std::string_view panel_url);

template <PathBody Body>
void run_on_path(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    const auto path = args.text("path");
    args.answer([&] { return Body(path, panel); });
}

// Bodies with limits of their own past the panel address, called with their default limits.
constexpr PathBody preview_body = [](const std::string& path, std::string_view panel) {
    return fm_preview(path, panel);
};
constexpr PathBody props_body = [](const std::string& path, std::string_view panel) { return fm_props(path, panel); };

// The commands that take a list of sources and a destination folder.
using TransferBody = std::expected<nlohmann::json, std::string> (*)(const std::vector<std::string>& sources,
                                                                    const std::string& dest,
                                                                    std::string_view panel_url);

template <TransferBody Body>
void run_on_sources(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    const auto sources = args.text_list("sources");
    const auto dest = args.text("dest");
    args.answer([&] { return Body(sources, dest, panel); });
}

void run_rename(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    const auto path = args.text("path");
    const auto name = args.text("name");
    args.answer([&] { return fm_rename(path, name, panel); });
}

void run_roots(CommandCall& call, std::string_view panel) {
    CommandArgs(call).answer([&] { return fm_roots(panel); });
}

void run_search(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    const auto root = args.text("root");
    const auto query = args.text("query");
    const auto limit = args.opt_u64("limit");
    args.answer([&] { return fm_search(root, query, limit, panel); });
}

void run_trash(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    const auto paths = args.text_list("paths");
    args.answer([&] { return fm_trash(paths, panel); });
}

struct FileCommand {
    std::string_view name;
    void (*run)(CommandCall& call, std::string_view panel_url);
};

constexpr auto kCommands = std::to_array<FileCommand>({
    FileCommand{"fm_copy", run_on_sources<fm_copy>},
    FileCommand{"fm_list", run_on_path<fm_list>},
    FileCommand{"fm_mkdir", run_on_path<fm_mkdir>},
    FileCommand{"fm_move", run_on_sources<fm_move>},
    FileCommand{"fm_new_file", run_on_path<fm_new_file>},
    FileCommand{"fm_open", run_on_path<fm_open>},
    FileCommand{"fm_preview", run_on_path<preview_body>},
    FileCommand{"fm_props", run_on_path<props_body>},
    {"fm_rename", run_rename},
    {"fm_roots", run_roots},
    {"fm_search", run_search},
    {"fm_trash", run_trash},
});

template <std::size_t I>
void built_in_entry(CommandCall& call) {
    kCommands[I].run(call, built_in_panel_url());
}

// Every command runs in order on the file worker: a walk or a copy never holds up the window, and
// a page that makes a folder and then lists its parent sees the folder.
template <std::size_t... I>
constexpr auto rows_of(std::index_sequence<I...>) {
    return std::array<framework::CommandRow, sizeof...(I)>{
        {{kCommands[I].name, framework::on_worker<Worker>, built_in_entry<I>}...}};
}

constexpr auto kRows = rows_of(std::make_index_sequence<kCommands.size()>());
static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

bool serve_file_command(framework::CommandCall& call, std::string_view panel_url) {
    const auto found = std::ranges::find(kCommands, call.name, &FileCommand::name);
    if (found == kCommands.end()) {
        return false;
    }
    framework::serial_worker<Worker>().spawn(
        [run = found->run, owned = std::move(call), panel = std::string(panel_url)]() mutable {
            const std::string name = owned.name;
            framework::answer_guarded(name, owned.resolver, [&] { run(owned, panel); });
        });
    return true;
}

}  // namespace fm
