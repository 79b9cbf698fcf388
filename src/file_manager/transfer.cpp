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

// The answers of a move that keeps its copy while part of the source is still there.
std::unexpected<std::string> kept_after_removal(const std::string& copy, const std::string& why) {
    return std::unexpected("moved to " + copy + ", but the source was only partly removed: " + why);
}

std::unexpected<std::string> kept_after_failed_copy(const std::string& copy, const std::string& why) {
    return std::unexpected("the unfinished copy at " + copy + " is kept, as the source is no longer whole: " + why);
}

// Sends the source of a finished copy away: to the trash, or where its file system keeps none,
// removed as mv does. Where that fails with the source whole, the copy goes again, so the move
// leaves things as they were; a source that is gone in part or in whole, by this removal or by
// another program, leaves the copy as all there is.
[[nodiscard]] std::expected<void, std::string> let_go_of_source(const std::string& source, StartedCopy& moved) {
    auto gone = platform::move_to_trash({source});
    if (!gone && gone.error().reason == std::errc::not_supported) {
        gone = platform::remove_tree(source);
    }
    if (gone) {
        return {};
    }
    switch (moved.copy.left_at_source()) {
    case platform::TreeCopy::Left::none:
        return {};
    case platform::TreeCopy::Left::some:
        return kept_after_removal(moved.path, gone.error().text);
    case platform::TreeCopy::Left::all:
        break;
    }
    base::log_dropped("fm_move: remove the copy", platform::as_text(moved.copy.undo()));
    return platform::text_of(std::move(gone));
}

// The move between file systems: a copy that keeps what a rename keeps, then the source goes.
[[nodiscard]] std::expected<void, std::string> move_by_copy(const std::string& source, const std::string& target) {
    auto started = start_copy(source, target, platform::CopyRules::move);
    if (!started) {
        return base::error_of(std::move(started));
    }
    if (auto copied = started->copy.run(); !copied) {
        if (started->copy.left_at_source() != platform::TreeCopy::Left::all) {
            return kept_after_failed_copy(started->path, copied.error().text);
        }
        base::log_dropped("fm_move: remove the unfinished copy", platform::as_text(started->copy.undo()));
        return platform::text_of(std::move(copied));
    }
    return let_go_of_source(source, *started);
}

[[nodiscard]] std::expected<nlohmann::json, std::string> transfer(Transfer kind,
                                                                  const std::vector<std::string>& sources,
                                                                  const std::string& dest,
                                                                  std::string_view panel_start_url) {
    if (auto checked = admit(panel_start_url, sources, dest); !checked) {
        return base::error_of(std::move(checked));
    }
    for (const auto& source : sources) {
        // "a/." and "a/.." stand for a folder known only by its place: its copy would take a
        // made-up name, and a move would empty it and fail to remove it.
        const auto name = last_component(source);
        if (!name || !ends_in_a_name(source)) {
            return std::unexpected(std::string(kBadSource));
        }
        if (lies_in_source(dest, source)) {
            return std::unexpected(kind == Transfer::copy ? "cannot copy a folder into itself"
                                                          : "cannot move a folder into itself");
        }
        const std::string wanted = join_path(dest, *name);
        if (kind == Transfer::copy) {
            if (auto copied = copy_path_recursive(source, wanted); !copied) {
                return base::error_of(std::move(copied));
            }
            continue;
        }
        auto renamed = create_at_free_name(
            wanted, [&](const std::string& target) { return platform::rename_no_replace(source, target); });
        // Only another file system needs a copy; any other failure leaves everything as it was.
        if (!renamed) {
            if (renamed.error().reason != std::errc::cross_device_link) {
                return platform::text_of(std::move(renamed));
            }
            if (auto moved = move_by_copy(source, wanted); !moved) {
                return base::error_of(std::move(moved));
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
