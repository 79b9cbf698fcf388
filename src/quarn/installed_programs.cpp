#include "quarn/installed_programs.hpp"

#include <optional>
#include <string>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "platform/spawn.hpp"
#include "platform/windows_scripts.hpp"

namespace quarn {
namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// The length of a path's root: "C:\", "C:", "\" or nothing.
std::size_t root_length(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        return path.size() >= 3 && is_separator(path[2]) ? 3 : 2;
    }
    return !path.empty() && is_separator(path[0]) ? 1 : 0;
}

// The folder that holds the path's last part; nothing for an empty path or a root.
std::optional<std::string> parent_folder(std::string_view path) {
    const std::size_t root = root_length(path);
    while (path.size() > root && is_separator(path.back())) {
        path.remove_suffix(1);
    }
    if (path.size() == root) {
        return std::nullopt;
    }
    std::size_t end = path.size();
    while (end > root && !is_separator(path[end - 1])) {
        --end;
    }
    while (end > root && is_separator(path[end - 1])) {
        --end;
    }
    return std::string(path.substr(0, end));
}

}  // namespace

std::string_view strip_double_quotes(std::string_view text) {
    while (!text.empty() && text.front() == '"') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '"') {
        text.remove_suffix(1);
    }
    return text;
}

nlohmann::json fill_install_location(nlohmann::json program) {
    if (!program.is_object()) {
        return program;
    }
    const auto location = program.find("location");
    if (location != program.end() && location->is_string() && !location->get_ref<const std::string&>().empty()) {
        return program;
    }
    const auto icon = program.find("icon");
    if (icon == program.end() || !icon->is_string()) {
        return program;
    }
    std::string_view path = strip_double_quotes(icon->get_ref<const std::string&>());
    path = path.substr(0, path.find(','));
    if (auto parent = parent_folder(path)) {
        program["location"] = std::move(*parent);
    }
    return program;
}

nlohmann::json parse_installed_programs(std::string_view output) {
    std::string text = base::lossy_utf8(output);
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string_view view = text;
    while (view.starts_with(kByteOrderMark)) {
        view.remove_prefix(kByteOrderMark.size());
    }
    view = base::trim_ascii_space(view);
    const nlohmann::json parsed = nlohmann::json::parse(view, nullptr, false);
    nlohmann::json programs = nlohmann::json::array();
    if (parsed.is_array()) {
        for (const auto& item : parsed) {
            programs.push_back(fill_install_location(item));
        }
    } else if (parsed.is_object()) {
        programs.push_back(fill_install_location(parsed));
    }
    return programs;
}

nlohmann::json installed_programs_job() {
    const auto ran = platform::run_and_wait(platform::kPowerShell,
                                            platform::script_arguments(platform::kInstalledProgramsScript));
    if (!ran) {
        return nlohmann::json::array();
    }
    return parse_installed_programs(ran->out);
}

}  // namespace quarn
