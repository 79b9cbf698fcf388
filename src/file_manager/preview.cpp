#include "file_manager/preview.hpp"

#include "base/base64.hpp"
#include "base/expected.hpp"
#include "base/utf8.hpp"
#include "file_manager/file_entry.hpp"
#include "platform/files.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace fm {
namespace {

struct MediaType {
    std::string_view extension;
    std::string_view mime;
};

constexpr std::array<MediaType, 15> kMediaTypes{{
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"bmp", "image/bmp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"avif", "image/avif"},
    {"pdf", "application/pdf"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"wav", "audio/wav"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
}};

std::optional<std::string_view> media_type(std::string_view extension) {
    const auto found = std::ranges::find(kMediaTypes, extension, &MediaType::extension);
    if (extension.empty() || found == kMediaTypes.end()) {
        return std::nullopt;
    }
    return found->mime;
}

}  // namespace

std::expected<nlohmann::json, std::string> fm_preview(const std::string& path, const PreviewLimits& limits,
                                                      std::string_view panel_start_url) {
    if (auto checked = admit(panel_start_url, {path}); !checked) {
        return base::error_of(std::move(checked));
    }
    const auto metadata = platform::target_metadata(path);
    if (!metadata) {
        return base::error_of(metadata);
    }
    // A pipe would block the open or the read, and a device may never end or act when opened.
    if (!metadata->regular && !metadata->folder) {
        return nlohmann::json{{"kind", "binary"}};
    }
    if (const auto mime = media_type(extension_of(path))) {
        if (metadata->size > limits.media_bytes) {
            return nlohmann::json{{"kind", "big"}};
        }
        const auto bytes = platform::read_head(path, metadata->size);
        if (!bytes) {
            return base::error_of(bytes);
        }
        return nlohmann::json{{"data", base::base64(*bytes)}, {"kind", "media"}, {"mime", *mime}};
    }
    const auto sample = platform::read_head(path, std::min(metadata->size, limits.text_bytes));
    if (!sample) {
        return base::error_of(sample);
    }
    const std::string_view probe = std::string_view(*sample).substr(0, limits.binary_probe);
    if (probe.find('\0') != std::string_view::npos) {
        return nlohmann::json{{"kind", "binary"}};
    }
    return nlohmann::json{
        {"kind", "text"},
        {"text", base::lossy_utf8(*sample)},
        {"truncated", sample->size() < metadata->size},
    };
}

}  // namespace fm
