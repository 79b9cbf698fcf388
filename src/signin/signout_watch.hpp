#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace signin {

// The window that a sign-out resets. Callable from any thread.
class ResettableWindow {
public:
    virtual ~ResettableWindow() = default;
    virtual bool exists() const = 0;
    // Clears all browsing data of the window's web view, then loads the address
    // when one is given. Answers whether the request was handed to the window.
    virtual bool clear_data_and_load(std::optional<std::string> url) = 0;
};

// The text when it reads as an address, else nothing.
std::optional<std::string> loadable_address(std::string_view text);

// Acts on a sign-out made by any program of the family since the last one seen:
// logs once, clears the window's data and sends it to the panel address. Answers
// whether the watch should go on (the window still exists).
bool sync_signout(ResettableWindow& window, std::string_view panel_url, const std::string& dir);

}  // namespace signin
