#include "main/panel_address.hpp"

namespace shell {

std::expected<base::Url, AddressRefusal> panel_host_address(std::string_view requested, std::string_view panel_start_url) {
    const auto panel = base::parse_url(panel_start_url);
    if (!panel) {
        return std::unexpected(AddressRefusal::no_panel_address);
    }
    auto address = base::parse_url(requested);
    if (!address) {
        return std::unexpected(AddressRefusal::bad_address);
    }
    if (address->scheme != "https" || !address->has_host || address->host.empty() || address->host != panel->host) {
        return std::unexpected(AddressRefusal::foreign_host);
    }
    return *std::move(address);
}

}  // namespace shell
