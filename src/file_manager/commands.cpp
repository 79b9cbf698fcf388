#include "file_manager/commands.hpp"

#include "file_manager/changes.hpp"
#include "file_manager/listing.hpp"
#include "file_manager/preview.hpp"
#include "file_manager/roots.hpp"
#include "file_manager/search.hpp"
#include "file_manager/transfer.hpp"
#include "framework/command_args.hpp"
#include "framework/task_pool.hpp"

#include <array>
#include <utility>

namespace fm {
namespace {

using framework::CommandArgs;
using framework::CommandCall;

// One thread runs every file body in the order the calls came, so a page that makes a folder and
// then lists its parent sees it, while walks and copies never hold up the window.
framework::TaskPool& file_worker() {
    static framework::TaskPool worker(1);
    return worker;
}

// Once the arguments are read (a failed read has answered already), answers the gate refusal at
// once, or hands the body with the right to answer to the file worker.
template <class Body>
void answer_in_order(bool args_read, CommandCall& call, std::string_view panel_url, Body body) {
    if (!args_read) {
        return;
    }
    if (auto gate = require_file_manager_app(panel_url); !gate) {
        call.resolver.reject(std::move(gate.error()));
        return;
    }
    file_worker().spawn(
        [name = call.name, resolver = std::move(call.resolver), body = std::move(body)]() mutable {
            framework::answer_guarded(name, resolver, [&] { resolver.answer(body()); });
        });
}

// Each body gets the panel address again: it applies the gate itself, whoever calls it.
void run_copy(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto sources = args.text_list("sources");
    auto dest = args.text("dest");
    answer_in_order(args.ok(), call, panel, [sources = std::move(sources), dest = std::move(dest), panel = std::string(panel)] {
        return fm_copy(sources, dest, panel);
    });
}

void run_list(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto path = args.text("path");
    answer_in_order(args.ok(), call, panel, [path = std::move(path), panel = std::string(panel)] { return fm_list(path, panel); });
}

void run_mkdir(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto path = args.text("path");
    answer_in_order(args.ok(), call, panel, [path = std::move(path), panel = std::string(panel)] { return fm_mkdir(path, panel); });
}

void run_move(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto sources = args.text_list("sources");
    auto dest = args.text("dest");
    answer_in_order(args.ok(), call, panel, [sources = std::move(sources), dest = std::move(dest), panel = std::string(panel)] {
        return fm_move(sources, dest, panel);
    });
}

void run_new_file(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto path = args.text("path");
    answer_in_order(args.ok(), call, panel, [path = std::move(path), panel = std::string(panel)] { return fm_new_file(path, panel); });
}

void run_open(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto path = args.text("path");
    answer_in_order(args.ok(), call, panel, [path = std::move(path), panel = std::string(panel)] { return fm_open(path, panel); });
}

void run_preview(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto path = args.text("path");
    answer_in_order(args.ok(), call, panel, [path = std::move(path), panel = std::string(panel)] { return fm_preview(path, panel); });
}

void run_props(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto path = args.text("path");
    answer_in_order(args.ok(), call, panel, [path = std::move(path), panel = std::string(panel)] { return fm_props(path, panel); });
}

void run_rename(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto path = args.text("path");
    auto name = args.text("name");
    answer_in_order(args.ok(), call, panel, [path = std::move(path), name = std::move(name), panel = std::string(panel)] {
        return fm_rename(path, name, panel);
    });
}

void run_roots(CommandCall& call, std::string_view panel) {
    answer_in_order(true, call, panel, [panel = std::string(panel)] { return fm_roots(panel); });
}

void run_search(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto root = args.text("root");
    auto query = args.text("query");
    const auto limit = args.opt_u64("limit");
    answer_in_order(args.ok(), call, panel, [root = std::move(root), query = std::move(query), limit, panel = std::string(panel)] {
        return fm_search(root, query, limit, panel);
    });
}

void run_trash(CommandCall& call, std::string_view panel) {
    CommandArgs args(call);
    auto paths = args.text_list("paths");
    answer_in_order(args.ok(), call, panel, [paths = std::move(paths), panel = std::string(panel)] { return fm_trash(paths, panel); });
}

struct FileCommand {
    std::string_view name;
    void (*run)(CommandCall& call, std::string_view panel_url);
};

constexpr auto kCommands = std::to_array<FileCommand>({
    {"fm_copy", run_copy},
    {"fm_list", run_list},
    {"fm_mkdir", run_mkdir},
    {"fm_move", run_move},
    {"fm_new_file", run_new_file},
    {"fm_open", run_open},
    {"fm_preview", run_preview},
    {"fm_props", run_props},
    {"fm_rename", run_rename},
    {"fm_roots", run_roots},
    {"fm_search", run_search},
    {"fm_trash", run_trash},
});

template <std::size_t I>
void built_in_entry(CommandCall& call) {
    kCommands[I].run(call, built_in_panel_url());
}

// The rows run at once on the dispatching thread; their entries hand the bodies to the file worker.
template <std::size_t... I>
constexpr auto rows_of(std::index_sequence<I...>) {
    return std::array<framework::CommandRow, sizeof...(I)>{{{kCommands[I].name, false, built_in_entry<I>}...}};
}

constexpr auto kRows = rows_of(std::make_index_sequence<kCommands.size()>());
static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() { return kRows; }

bool serve_file_command(framework::CommandCall& call, std::string_view panel_url) {
    const auto found = std::ranges::find(kCommands, call.name, &FileCommand::name);
    if (found == kCommands.end()) {
        return false;
    }
    found->run(call, panel_url);
    return true;
}

}  // namespace fm
