#include "main/init_scripts.hpp"

#include "main/script_quote.hpp"

namespace shell {

std::string splash_init_script(std::string_view boot_language) {
    return "window.__TL_LANG=" + quote_script_string(boot_language) + ";";
}

std::string main_init_script(std::string_view panel_url, std::string_view boot_language,
                             std::string_view bridge_script) {
    return "window.__TL_PANEL_URL=" + quote_script_string(panel_url) +
           ";\nwindow.__TL_BOOT_LANG=" + quote_script_string(boot_language) + ";\n" + std::string(bridge_script);
}

}  // namespace shell
