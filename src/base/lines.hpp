#pragma once

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace base {

// Calls visit(line) for every line of the text, without its '\n'; a last line without one
// counts too, and an empty text has none. A visitor that answers bool ends the walk by
// answering false.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if constexpr (std::is_same_v<std::invoke_result_t<Visit&, std::string_view>, bool>) {
            if (!visit(line)) {
                return;
            }
        } else {
            visit(line);
        }
    }
}

}  // namespace base
