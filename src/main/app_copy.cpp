#include "main/app_copy.hpp"

#include "base/expected.hpp"
#include "main/panel_address.hpp"
#include "platform/spawn.hpp"

namespace shell {

std::expected<nlohmann::json, std::string> tolvi_open_app_window(std::string_view url, std::string_view panel_start_url,
                                                                 const FindExecutable& own_executable) {
    const auto address = panel_host_address(
        url, panel_start_url, {"tolvi_open_app_window: no panel address", "bad address", "foreign host refused"});
    if (!address) {
        return base::error_of(address);
    }
    const auto executable = own_executable();
    if (!executable) {
        return base::error_of(executable);
    }
    const auto started = platform::spawn_detached(*executable, {address->href()});
    if (!started) {
        return base::error_of(started);
    }
    return nullptr;
}

}  // namespace shell
