#include "context/app_config.hpp"

namespace context {

std::string_view panel_start_url() { return TL_PANEL_START_URL; }

std::string_view panel_origin() { return TL_PANEL_ORIGIN; }

std::string_view second_origin() { return TL_SECOND_ORIGIN; }

std::string_view maker_domain() { return TL_MAKER_DOMAIN; }

}  // namespace context
