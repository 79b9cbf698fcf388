#include "context/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace context {

std::optional<std::string> decode_body(std::span<const unsigned char> body, std::size_t plain_size) {
    std::string plain(plain_size, '\0');
    std::size_t size = plain.size();
    // A buffer of exactly the recorded size makes a longer stream fail as well.
    const BrotliDecoderResult result = BrotliDecoderDecompress(body.size(), body.data(), &size,
                                                               reinterpret_cast<std::uint8_t*>(plain.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != plain_size) {
        return std::nullopt;
    }
    return plain;
}

std::optional<Asset> find_in_pack(const AssetPack& pack, std::string_view path) {
    const auto entry = std::ranges::lower_bound(pack.entries, path, {}, &AssetEntry::key);
    if (entry == pack.entries.end() || entry->key != path) {
        return std::nullopt;
    }
    auto bytes = decode_body({entry->body, entry->body_size}, entry->plain_size);
    if (!bytes) {
        return std::nullopt;
    }
    return Asset{std::move(*bytes), entry->content_type};
}

std::string_view page_script_in_pack(const AssetPack& pack, std::string_view name) {
    const auto script = std::ranges::find(pack.page_scripts, name, &PageScriptEntry::name);
    return script == pack.page_scripts.end() ? std::string_view() : script->text;
}

std::optional<Asset> find_asset(std::string_view path) {
    return find_in_pack(generated::asset_pack(), path);
}

std::string_view global_script_hash() {
    return generated::asset_pack().global_script_hash;
}

std::string_view page_script(std::string_view name) {
    return page_script_in_pack(generated::asset_pack(), name);
}

}  // namespace context
