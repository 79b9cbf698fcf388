#include "main/panel_address.hpp"

namespace shell {

std::expected<base::Url, std::string> panel_host_address(std::string_view requested, std::string_view panel_start_url,
                                                         const AddressRefusals& refusals) {
    const auto panel = base::parse_url(panel_start_url);
    if (!panel) {
        return std::unexpected(std::string(refusals.no_panel_address));
    }
    auto address = base::parse_url(requested);
    if (!address) {
        return std::unexpected(std::string(refusals.bad_address));
    }
    if (address->scheme != "https" || !address->has_host || address->host.empty() || address->host != panel->host) {
        return std::unexpected(std::string(refusals.foreign_host));
    }
    return *std::move(address);
}

}  // namespace shell
