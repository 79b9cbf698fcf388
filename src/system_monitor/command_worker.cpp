#include "system_monitor/command_worker.hpp"

namespace sysmon {
namespace {

// Names the System Monitor's own worker.
struct Worker;

}  // namespace

void run_in_order(framework::CommandCall& call, framework::CommandEntry entry) {
    framework::run_command_in(framework::serial_worker<Worker>(), entry, std::move(call));
}

}  // namespace sysmon
