#include "file_manager/copy_tree.hpp"

#include "base/expected.hpp"
#include "file_manager/free_name.hpp"
#include "file_manager/path_text.hpp"
#include "platform/files.hpp"

#include <utility>

namespace fm {

std::expected<StartedCopy, std::string> start_copy(const std::string& source, const std::string& target,
                                                   platform::CopyRules rules) {
    auto copy = platform::TreeCopy::open(source, rules);
    if (!copy) {
        return platform::text_of(std::move(copy));
    }
    if (const auto above = parent_path(target); copy->folder() && above && !above->empty()) {
        if (auto made = platform::make_folders(*above); !made) {
            return base::error_of(std::move(made));
        }
    }
    auto made = create_at_free_name(target, [&](const std::string& name) { return copy->start_at(name); });
    if (!made) {
        return platform::text_of(std::move(made));
    }
    return StartedCopy{std::move(*copy), std::move(*made)};
}

std::expected<std::string, std::string> copy_path_recursive(const std::string& source, const std::string& target) {
    auto started = start_copy(source, target, platform::CopyRules::copy);
    if (!started) {
        return base::error_of(std::move(started));
    }
    if (auto copied = started->copy.run(); !copied) {
        // A loop would copy without end; what it wrote is no copy of anything.
        if (copied.error().reason == std::errc::too_many_symbolic_link_levels) {
            base::log_dropped("fm copy: remove the looped copy", platform::as_text(started->copy.undo()));
        }
        return platform::text_of(std::move(copied));
    }
    return std::move(started->path);
}

}  // namespace fm
