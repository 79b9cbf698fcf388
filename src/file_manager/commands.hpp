#pragma once

#include "framework/command_call.hpp"
#include "framework/command_row.hpp"

#include <span>
#include <string_view>

namespace fm {

// The File Manager's commands, each with the entry that reads its arguments. The bodies test the
// built-in panel address.
std::span<const framework::CommandRow> command_rows();

// Serves a file command as a build whose built-in panel address is panel_url would: reads the
// arguments, then answers the gate refusal at once or runs the body on the file worker. False
// when no file command has the call's name; the call is then left as it was.
bool serve_file_command(framework::CommandCall& call, std::string_view panel_url);

}  // namespace fm
