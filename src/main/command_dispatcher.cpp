#include "main/command_dispatcher.hpp"

#include "file_manager/commands.hpp"
#include "main/commands.hpp"
#include "quarn/commands.hpp"
#include "remote/commands.hpp"
#include "signin/commands.hpp"
#include "system_monitor/commands.hpp"
#include "terminal/commands.hpp"

namespace shell {

std::span<const framework::CommandRow> command_table() {
    // A subsystem serves its commands by adding its table here.
    static const std::vector<framework::CommandRow> rows = framework::join_command_rows({
        sysmon::command_rows(),
        fm::command_rows(),
        terminal::command_rows(),
        shell::command_rows(),
        signin::command_rows(),
        quarn::command_rows(),
        remote::command_rows(),
    });
    return rows;
}

std::vector<std::string_view> command_names() {
    std::vector<std::string_view> names;
    for (const framework::CommandRow& row : command_table()) {
        names.push_back(row.name);
    }
    return names;
}

bool command_dispatcher(framework::CommandCall& call) {
    return framework::serve_command(command_table(), call);
}

}  // namespace shell
