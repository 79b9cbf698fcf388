#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace context {

// One embedded asset as the packer writes it: the Brotli body and the size of
// the plain bytes it must decode to.
struct AssetEntry {
    std::string_view key;
    const unsigned char* body;
    std::size_t body_size;
    std::size_t plain_size;
    std::string_view content_type;
};

struct PageScriptEntry {
    std::string_view name;
    std::string_view text;
};

// Everything one run of the packer embeds. Entries are sorted by key.
struct AssetPack {
    std::span<const AssetEntry> entries;
    std::string_view global_script_hash;
    std::span<const unsigned char> window_icon;
    std::span<const PageScriptEntry> page_scripts;
};

namespace generated {
// The pack of this build's web files, written by the packer.
const AssetPack& asset_pack();
}  // namespace generated

}  // namespace context
