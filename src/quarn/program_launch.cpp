#include "quarn/program_launch.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/ascii.hpp"
#include "base/nul_text.hpp"
#include "base/os_error.hpp"
#include "base/unicode_lower.hpp"
#include "platform/process_control.hpp"
#include "quarn/download_slot.hpp"
#include "quarn/installed_programs.hpp"

namespace quarn {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> real_path(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    return resolved.string();
}

bool is_inside(const std::string& path, const std::string& folder) {
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

bool is_in_download_folders(const std::string& target) {
    const auto resolved = real_path(target);
    if (!resolved) {
        return true;
    }
    for (const auto folder : {kUpdateFolder, kQuarnFolder}) {
        const std::string plain = download_folder(folder);
        const auto real = real_path(plain);
        if (is_inside(*resolved, plain) || (real && is_inside(*resolved, *real))) {
            return true;
        }
    }
    return false;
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
    const std::string lowered = base::unicode_lower(path);
    if (lowered.find("tolvi") == std::string::npos && lowered.find("تولوی") == std::string::npos) {
        return std::unexpected("not a Tolvi program");
    }
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        return std::unexpected("not installed");
    }
    std::string target = path;
    if (fs::is_directory(status)) {
        std::vector<std::string> names;
        fs::directory_iterator entries(path, error);
        if (error) {
            return std::unexpected(base::os_error_text(error.value()));
        }
        // Entries that cannot be read are skipped; a listing that breaks off keeps what it read.
        for (; entries != fs::directory_iterator(); entries.increment(error)) {
            names.push_back(entries->path().filename().string());
        }
        const auto candidates = pick_program(path, std::move(names));
        if (candidates.empty()) {
            return std::unexpected("no program in this folder");
        }
        target = candidates.front();
    }
    if (is_in_download_folders(target)) {
        return std::unexpected("not installed");
    }
    auto started = platform::open_file(target);
    if (!started) {
        return std::unexpected(started.error());
    }
    return nullptr;
}

}  // namespace quarn
