#include "framework/command_row.hpp"

#include "framework/app.hpp"

#include <stdexcept>
#include <string>

namespace framework {

std::vector<CommandRow> join_command_rows(std::initializer_list<std::span<const CommandRow>> tables) {
    std::vector<CommandRow> rows;
    for (std::span<const CommandRow> table : tables) {
        rows.insert(rows.end(), table.begin(), table.end());
    }
    std::ranges::sort(rows, {}, &CommandRow::name);
    const auto twice = std::ranges::adjacent_find(rows, {}, &CommandRow::name);
    if (twice != rows.end()) {
        throw std::logic_error("the command " + std::string(twice->name) + " is listed twice");
    }
    return rows;
}

const CommandRow* find_command_row(std::span<const CommandRow> rows, std::string_view name) {
    const auto it = std::ranges::lower_bound(rows, name, {}, &CommandRow::name);
    return it != rows.end() && it->name == name ? &*it : nullptr;
}

namespace {

void run_now(CommandEntry entry, CommandCall& call) {
    // An entry may hand the call on, so the name for a failure line is copied first.
    const std::string name = call.name;
    answer_guarded(name, call.resolver, [&] { entry(call); });
}

}  // namespace

void run_command(CommandEntry entry, RunsOn runs_on, CommandCall call) {
    switch (runs_on.place) {
    case RunsOn::Place::window:
        run_now(entry, call);
        return;
    case RunsOn::Place::pool:
        run_command_in(call.app->tasks(), entry, std::move(call));
        return;
    case RunsOn::Place::worker:
        run_command_in(runs_on.worker(), entry, std::move(call));
        return;
    }
}

void run_command_in(TaskPool& pool, CommandEntry entry, CommandCall call) {
    pool.spawn([entry, owned = std::move(call)]() mutable { run_now(entry, owned); });
}

bool serve_command(std::span<const CommandRow> rows, CommandCall& call) {
    const CommandRow* row = find_command_row(rows, call.name);
    if (row == nullptr) {
        return false;
    }
    run_command(row->entry, row->runs_on, std::move(call));
    return true;
}

}  // namespace framework
