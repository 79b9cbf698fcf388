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

void run_command(CommandEntry entry, bool async, CommandCall call) {
    const auto run = [entry](CommandCall& owned) {
        // An entry may hand the call on, so the name for a failure line is copied first.
        const std::string name = owned.name;
        answer_guarded(name, owned.resolver, [&] { entry(owned); });
    };
    if (!async) {
        run(call);
        return;
    }
    App& app = *call.app;
    app.tasks().spawn([run, owned = std::move(call)]() mutable { run(owned); });
}

bool serve_command(std::span<const CommandRow> rows, CommandCall& call) {
    const CommandRow* row = find_command_row(rows, call.name);
    if (row == nullptr || row->entry == nullptr) {
        return false;
    }
    run_command(row->entry, row->async, std::move(call));
    return true;
}

}  // namespace framework
