#pragma once

#include "framework/command_call.hpp"
#include "framework/task_pool.hpp"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace framework {

// Reads a served command's arguments from the call, runs its body and answers.
using CommandEntry = void (*)(CommandCall& call);

// One served command: its exact name, whether its body runs as a task, and its entry.
struct CommandRow {
    std::string_view name;
    bool async;
    CommandEntry entry;
};

// Rows are looked up by binary search, so every table keeps its names in byte order, each once.
constexpr bool rows_in_order(std::span<const CommandRow> rows) {
    return std::ranges::adjacent_find(rows, std::ranges::greater_equal{}, &CommandRow::name) == rows.end();
}

// The rows of every table in one list in name order; a name listed twice is a
// programming error and throws std::logic_error naming it.
std::vector<CommandRow> join_command_rows(std::initializer_list<std::span<const CommandRow>> tables);

// The row of exactly this name, or null.
const CommandRow* find_command_row(std::span<const CommandRow> rows, std::string_view name);

// Runs the entry on the call: at once, answering before it returns, or as a task
// of the call's application, which then reads the arguments and answers. A body
// that throws answers the fixed failure text.
void run_command(CommandEntry entry, bool async, CommandCall call);

// Runs the entry as a task of the pool, answering as run_command does.
void run_command_in(TaskPool& pool, CommandEntry entry, CommandCall call);

// The one worker thread of a subsystem's commands, named by a tag type of the subsystem's
// own: each call runs after every call sent before it, and none holds up the window. The
// thread ends when no call came for a while. Never destroyed: a task still queued at exit
// holds its own call and state.
template <class Subsystem>
TaskPool& serial_worker() {
    static auto* pool = new TaskPool(1, std::chrono::milliseconds(30000));
    return *pool;
}

// An entry that hands its call to the subsystem's serial worker and runs Entry there.
template <class Subsystem, CommandEntry Entry>
void in_order(CommandCall& call) {
    run_command_in(serial_worker<Subsystem>(), Entry, std::move(call));
}

// Serves the call from the rows: on a row with an entry it takes the call over
// and answers it. False when no row serves the name; the call is then left as it was.
bool serve_command(std::span<const CommandRow> rows, CommandCall& call);

}  // namespace framework
