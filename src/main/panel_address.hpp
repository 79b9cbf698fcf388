#pragma once

#include "base/url.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace shell {

// What a command answers when the address is refused, in its own words.
struct AddressRefusals {
    std::string_view no_panel_address;  // the built-in panel address does not parse
    std::string_view bad_address;       // the requested address does not parse
    std::string_view foreign_host;      // not https, or not on the panel server's host
};

// The requested address, parsed, when it is an https address on the host of the
// built-in panel address; port, path, query and fragment may differ. Callers
// hand on the parsed form, never the text as sent, so what is opened is what
// was checked.
[[nodiscard]] std::expected<base::Url, std::string> panel_host_address(std::string_view requested,
                                                                       std::string_view panel_start_url,
                                                                       const AddressRefusals& refusals);

}  // namespace shell
