#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The panel address handed to the pages: the first command-line argument as
// typed when it is an https address on the built-in address's host, else the
// built-in address. A candidate that is not valid UTF-8 is never taken, since
// it would end up inside the main window's script.
std::string choose_panel_url(std::optional<std::string_view> first_argument, std::string_view built_in);

}  // namespace shell
