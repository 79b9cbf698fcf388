#include "main/app_copy.hpp"

#include "main/panel_address.hpp"
#include "platform/spawn.hpp"

namespace shell {

std::expected<nlohmann::json, std::string> tolvi_open_app_window(std::string_view url, std::string_view panel_start_url,
                                                                 const FindExecutable& own_executable) {
    const auto address = panel_host_address(url, panel_start_url);
    if (!address) {
        switch (address.error()) {
        case AddressRefusal::no_panel_address:
            return std::unexpected(std::string("tolvi_open_app_window: no panel address"));
        case AddressRefusal::bad_address:
            return std::unexpected(std::string("bad address"));
        case AddressRefusal::foreign_host:
            return std::unexpected(std::string("foreign host refused"));
        }
    }
    const auto executable = own_executable();
    if (!executable) {
        return std::unexpected(executable.error());
    }
    const auto started = platform::spawn_detached(*executable, {address->href()});
    if (!started) {
        return std::unexpected(started.error());
    }
    return nullptr;
}

}  // namespace shell
