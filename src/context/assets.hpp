#pragma once

#include "context/asset_table.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace context {

struct Asset {
    std::string bytes;
    std::string_view content_type;
};

// The asset under exactly this key ("/index.html"), decompressed afresh; nothing
// for an unknown key or a body that does not decode to its recorded size.
std::optional<Asset> find_asset(std::string_view path);

// "'sha256-<base64>'" of the plain page script.
std::string_view global_script_hash();

// A plain page script embedded with the build settings filled in, or empty
// when the build had no such script.
std::string_view page_script(std::string_view name);

// The lookups above, over any packed table.
std::optional<Asset> find_in_pack(const AssetPack& pack, std::string_view path);
std::string_view page_script_in_pack(const AssetPack& pack, std::string_view name);

std::optional<std::string> decode_body(std::span<const unsigned char> body, std::size_t plain_size);

}  // namespace context
