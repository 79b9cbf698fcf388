#include "context/app_config.hpp"

#include "context/asset_table.hpp"

namespace context {

std::string_view second_origin() {
    return TL_SECOND_ORIGIN;
}

std::string_view maker_domain() {
    return TL_MAKER_DOMAIN;
}

std::span<const std::uint8_t, kWindowIconBytes> window_icon() {
    // The packer refuses an icon file of any other size.
    return generated::asset_pack().window_icon.first<kWindowIconBytes>();
}

}  // namespace context
