#include "platform/linux/installer_stand_ins.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

#include "base/json_text.hpp"
#include "base/lines.hpp"
#include "base/unicode_lower.hpp"
#include "base/utf8.hpp"

namespace platform {
namespace {

constexpr int kPlatformUnsupported = 1633;
constexpr int kInvalidCommandLine = 1639;

bool names_the_family(const std::string& text) {
    const std::string folded = base::unicode_lower(text);
    return folded.find("tolvi") != std::string::npos || folded.find("تولوی") != std::string::npos;
}

std::vector<std::string> split(std::string_view line, char separator) {
    std::vector<std::string> fields;
    while (true) {
        const auto end = line.find(separator);
        fields.emplace_back(line.substr(0, end));
        if (end == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(end + 1);
    }
}

}  // namespace

RunResult msiexec_stand_in(const std::vector<std::string>& args) {
    if (args.size() != 3 || args[0] != "/i" || args[2] != "/qn") {
        return RunResult{kInvalidCommandLine, "", "", false};
    }
    return RunResult{kPlatformUnsupported, "", "", false};
}

RunResult run_installed_programs_script() {
    nlohmann::ordered_json programs = nlohmann::ordered_json::array();
    const auto listed = run_and_wait(
        "dpkg-query",
        {"-W", "-f", "${db:Status-Abbrev}\\t${Package}\\t${Version}\\t${Maintainer}\\t${binary:Summary}\\n"});
    if (listed && listed->exit_code == 0) {
        base::for_each_line(listed->out, [&](std::string_view raw) {
            const auto fields = split(base::lossy_utf8(raw), '\t');
            if (fields.size() != 5 || !fields[0].starts_with("ii") || !names_the_family(fields[3] + " " + fields[1])) {
                return;
            }
            programs.push_back(
                {{"key", fields[1]}, {"name", fields[4]}, {"version", fields[2]}, {"location", ""}, {"icon", ""}});
        });
    }
    return RunResult{0, base::to_json_text(programs) + "\n", "", false};
}

}  // namespace platform
