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

// The threads of a subsystem's own, named by a tag type of the subsystem's, for commands
// that may wait long on outside programs: up to Threads of its calls run side by side, later
// ones wait their turn, and none takes a thread that other commands need. Threads end when no
// call came for a while. Never destroyed: a task still queued at exit holds its own call and state.
template <class Subsystem, std::size_t Threads>
TaskPool& own_pool() {
    static auto* pool = new TaskPool(Threads, std::chrono::milliseconds(30000));
    return *pool;
}

// The one worker thread of a subsystem's commands: each call runs after every call sent
// before it, and none holds up the window.
template <class Subsystem>
TaskPool& serial_worker() {
    return own_pool<Subsystem, 1>();
}

// Where a command's entry runs: on the window's thread, answering before the dispatcher
// returns; as a task of the application's pool; or on threads of a subsystem's own (its
// serial worker, after every call of that subsystem sent before it, or its own pool). Nothing
// that waits on another process, the network or D-Bus runs on the window's thread.
struct RunsOn {
    enum class Place : std::uint8_t { window, pool, worker };
    Place place;
    TaskPool& (*worker)() = nullptr;

    constexpr bool operator==(const RunsOn&) const = default;
};

inline constexpr RunsOn on_window{RunsOn::Place::window};
inline constexpr RunsOn on_pool{RunsOn::Place::pool};
template <class Subsystem>
inline constexpr RunsOn on_worker{RunsOn::Place::worker, &serial_worker<Subsystem>};
template <class Subsystem, std::size_t Threads>
inline constexpr RunsOn on_own_pool{RunsOn::Place::worker, &own_pool<Subsystem, Threads>};

// One served command: its exact name, where its entry runs, and its entry.
struct CommandRow {
    std::string_view name;
    RunsOn runs_on;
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

// Runs the entry on the call where the row says: at once, answering before it returns,
// or as a task of the call's application or of a serial worker, which then reads the
// arguments and answers. A body that throws answers the fixed failure text.
void run_command(CommandEntry entry, RunsOn runs_on, CommandCall call);

// Runs the entry as a task of the pool, answering as run_command does.
void run_command_in(TaskPool& pool, CommandEntry entry, CommandCall call);

// Serves the call from the rows: on a row with an entry it takes the call over
// and answers it. False when no row serves the name; the call is then left as it was.
bool serve_command(std::span<const CommandRow> rows, CommandCall& call);

}  // namespace framework
