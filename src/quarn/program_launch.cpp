#include "quarn/program_launch.hpp"

#include <algorithm>
#include <filesystem>

#include "base/ascii.hpp"
#include "base/expected.hpp"
#include "base/nul_text.hpp"
#include "base/unicode_lower.hpp"
#include "platform/files.hpp"
#include "platform/spawn.hpp"
#include "quarn/download_slot.hpp"
#include "quarn/installed_programs.hpp"

namespace quarn {
namespace {

namespace fs = std::filesystem;

bool is_inside(const std::string& path, const std::string& folder) {
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

bool names_the_family(const std::string& path) {
    const std::string lowered = base::unicode_lower(path);
    return lowered.find("tolvi") != std::string::npos || lowered.find("تولوی") != std::string::npos;
}

bool is_in_download_folders(const std::string& resolved) {
    for (const auto folder : {kUpdateFolder, kQuarnFolder}) {
        const std::string plain = download_folder(folder);
        const auto real = platform::real_path(plain);
        if (is_inside(resolved, plain) || (real && is_inside(resolved, *real))) {
            return true;
        }
    }
    return false;
}

// The real path of what would start: the product word and the download folders are tested on
// it, not on the text, which may climb out of a family folder with ".." or a link.
std::expected<std::string, std::string> launch_target(const std::string& path) {
    auto resolved = platform::real_path(path);
    if (!resolved) {
        return std::unexpected("not installed");
    }
    if (!names_the_family(*resolved)) {
        return std::unexpected("not a Tolvi program");
    }
    if (is_in_download_folders(*resolved)) {
        return std::unexpected("not installed");
    }
    return std::move(*resolved);
}

}  // namespace

std::vector<std::string> pick_program(const std::string& folder, std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& name) {
        return !base::ends_with_ignoring_ascii_case(name, ".exe") ||
               base::starts_with_ignoring_ascii_case(name, "unins");
    });
    std::ranges::stable_sort(names);
    std::vector<std::string> paths;
    for (const auto& name : names) {
        paths.push_back((fs::path(folder) / name).string());
    }
    return paths;
}

std::expected<nlohmann::json, std::string> launch_program(std::string_view text) {
    const std::string path(strip_double_quotes(text));
    if (base::contains_nul(path)) {
        return std::unexpected(std::string(base::kNulInTextRefusal));
    }
    if (!names_the_family(path)) {
        return std::unexpected("not a Tolvi program");
    }
    const auto metadata = platform::target_metadata(path);
    if (!metadata) {
        return std::unexpected("not installed");
    }
    auto target = launch_target(path);
    if (!target) {
        return base::error_of(std::move(target));
    }
    if (metadata->folder) {
        // Entries that cannot be read are skipped; a listing that breaks off keeps what it read.
        const auto entries = platform::read_folder(*target);
        if (!entries) {
            return base::error_of(entries);
        }
        std::vector<std::string> names;
        for (const auto& entry : *entries) {
            names.push_back(entry.name);
        }
        const auto candidates = pick_program(*target, std::move(names));
        if (candidates.empty()) {
            return std::unexpected("no program in this folder");
        }
        // The program may be a link that leads out of the folder.
        target = launch_target(candidates.front());
        if (!target) {
            return base::error_of(std::move(target));
        }
    }
    if (auto started = platform::start_without_waiting("explorer.exe", {*target}); !started) {
        return base::error_of(std::move(started));
    }
    return nullptr;
}

}  // namespace quarn
