#include "context/app_config.hpp"

namespace context {

// Alone in this file: a program variant compiles it again with another address.
std::string_view panel_start_url() {
    return TL_PANEL_START_URL;
}

}  // namespace context
