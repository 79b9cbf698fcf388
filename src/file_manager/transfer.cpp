#include "file_manager/transfer.hpp"

#include "base/expected.hpp"
#include "file_manager/copy_tree.hpp"
#include "file_manager/free_name.hpp"
#include "file_manager/path_text.hpp"
#include "platform/files.hpp"
#include "platform/trash.hpp"

#include <optional>

namespace fm {
namespace {

enum class Transfer { copy, move };

// The path with every link, "." and ".." resolved: the real path of its longest existing
// prefix, then the remaining components, which making them would create as plain folders.
std::optional<std::string> canonical_form(const std::string& path) {
    std::string existing = path;
    std::vector<std::string> rest;  // innermost first
    std::optional<std::string> real;
    while (!(real = platform::real_path(existing.empty() ? "." : existing))) {
        const auto parts = path_components(existing);
        auto parent = parent_path(existing);
        if (parts.empty() || !parent) {
            return std::nullopt;
        }
        rest.emplace_back(parts.back());
        existing = std::move(*parent);
    }
    std::vector<std::string> parts;
    for (const auto part : path_components(*real)) {
        parts.emplace_back(part);
    }
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
        if (*it != "..") {
            parts.push_back(std::move(*it));
        } else if (parts.size() > 1) {
            parts.pop_back();
        }
    }
    std::string joined;
    for (const auto& part : parts) {
        joined = part.empty() ? std::string("/") : join_path(joined, part);
    }
    return joined;
}

// Sends the source of a finished copy away: to the trash, or where its file system keeps none,
// removed as mv does. Where that fails the copy goes again, so the move leaves things as they
// were; a removal that failed part way keeps the copy, which then holds all there is.
[[nodiscard]] std::expected<void, std::string> let_go_of_source(const std::string& source, const std::string& copy) {
    auto gone = platform::move_to_trash({source});
    if (!gone && gone.error().reason == std::errc::not_supported) {
        gone = platform::remove_tree(source);
        if (!gone && gone.error().partly_done) {
            return platform::text_of(std::move(gone));
        }
    }
    if (!gone) {
        base::log_dropped("fm_move: remove the copy", platform::as_text(platform::remove_tree(copy)));
        return platform::text_of(std::move(gone));
    }
    return {};
}

[[nodiscard]] std::expected<nlohmann::json, std::string> transfer(Transfer kind,
                                                                  const std::vector<std::string>& sources,
                                                                  const std::string& dest,
                                                                  std::string_view panel_start_url) {
    if (auto checked = admit(panel_start_url, sources, dest); !checked) {
        return base::error_of(std::move(checked));
    }
    for (const auto& source : sources) {
        const auto name = last_component(source);
        if (!name) {
            return std::unexpected(std::string(kBadSource));
        }
        if (lies_in_source(dest, source)) {
            return std::unexpected(kind == Transfer::copy ? "cannot copy a folder into itself"
                                                          : "cannot move a folder into itself");
        }
        const std::string wanted = join_path(dest, *name);
        if (kind == Transfer::move) {
            auto renamed = platform::rename_no_replace(source, free_target_name(wanted));
            if (renamed) {
                continue;
            }
            // Only another file system needs a copy; any other failure leaves everything as it was.
            if (renamed.error().reason != std::errc::cross_device_link) {
                return platform::text_of(std::move(renamed));
            }
        }
        auto copied = copy_path_recursive(source, wanted, kind == Transfer::copy ? Partial::keep : Partial::remove);
        if (!copied) {
            return base::error_of(std::move(copied));
        }
        if (kind == Transfer::move) {
            if (auto let_go = let_go_of_source(source, *copied); !let_go) {
                return base::error_of(std::move(let_go));
            }
        }
    }
    return nlohmann::json{{"done", sources.size()}};
}

}  // namespace

bool lies_in_source(const std::string& dest, const std::string& source) {
    if (lies_in(dest, source)) {
        return true;
    }
    // Another spelling of the same place: a link, "..", or a relative form.
    const auto real_source = platform::real_path(source);
    const auto real_dest = canonical_form(dest);
    return real_source && real_dest && lies_in(*real_dest, *real_source);
}

std::expected<nlohmann::json, std::string> fm_copy(const std::vector<std::string>& sources, const std::string& dest,
                                                   std::string_view panel_start_url) {
    return transfer(Transfer::copy, sources, dest, panel_start_url);
}

std::expected<nlohmann::json, std::string> fm_move(const std::vector<std::string>& sources, const std::string& dest,
                                                   std::string_view panel_start_url) {
    return transfer(Transfer::move, sources, dest, panel_start_url);
}

}  // namespace fm
