#include "system_monitor/command_worker.hpp"

#include "framework/resolver.hpp"
#include "framework/task_pool.hpp"

#include <chrono>
#include <string>

namespace sysmon {
namespace {

// One thread at most, so the queue runs in the order of the calls; it ends when the page has
// stopped asking for a while.
framework::TaskPool& worker() {
    // Never destroyed: a task still queued at exit holds its own call and state.
    static auto* pool = new framework::TaskPool(1, std::chrono::milliseconds(30000));
    return *pool;
}

}  // namespace

void run_in_order(framework::CommandCall& call, framework::CommandEntry entry) {
    worker().spawn([entry, owned = std::move(call)]() mutable {
        const std::string name = owned.name;
        framework::answer_guarded(name, owned.resolver, [&] { entry(owned); });
    });
}

}  // namespace sysmon
