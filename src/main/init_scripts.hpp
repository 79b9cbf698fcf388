#pragma once

#include <string>
#include <string_view>

namespace shell {

// The splash window's script: its page's language.
std::string splash_init_script(std::string_view boot_language);

// The main window's script: the panel address and boot language as page
// globals, then the bridge script, with nothing after it.
std::string main_init_script(std::string_view panel_url, std::string_view boot_language,
                             std::string_view bridge_script);

}  // namespace shell
