#pragma once

#include "framework/local_assets.hpp"

#include <string>
#include <string_view>
#include <vector>

struct _WebKitWebContext;

namespace framework {

// The one web context that every window shares: the local page scheme served
// from the assets, preferred languages and website data (local storage, cookies) kept in the
// user's data folder under the folder name, so page settings survive restarts.
_WebKitWebContext* create_web_context(const std::vector<std::string>& languages, std::string_view folder_name,
                                      AssetSource assets);

}  // namespace framework
