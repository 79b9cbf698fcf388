#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace framework {

// One page file served under the local scheme.
struct LocalAsset {
    std::string bytes;
    std::string_view content_type;
};

// The asset under exactly this path ("/index.html"), or nothing.
using AssetSource = std::function<std::optional<LocalAsset>(std::string_view path)>;

}  // namespace framework
