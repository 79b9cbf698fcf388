#include "platform/linux/services_stand_in.hpp"

#include "base/utf8.hpp"
#include "platform/linux/script_output.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kServiceSuffix = ".service";

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a \uXXXX escape that starts at text[at] ('\\'), or -1.
int escape_unit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u' ||
        !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at + 2),
                     text.begin() + static_cast<std::ptrdiff_t>(at + 6), is_hex)) {
        return -1;
    }
    return std::stoi(std::string(text.substr(at + 2, 4)), nullptr, 16);
}

// One array element of systemctl's JSON: an escaped lone surrogate (a unit description taken
// from bytes that are not UTF-8) becomes U+FFFD, so the record is kept rather than refused.
nlohmann::json parse_record(std::string_view text) {
    std::string repaired;
    repaired.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            repaired += text[i];
            continue;
        }
        const int unit = escape_unit(text, i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = escape_unit(text, i + 6);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                repaired.append(text.substr(i, 12));
                i += 11;
            } else {
                repaired += "\\uFFFD";
                i += 5;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            repaired += "\\uFFFD";
            i += 5;
        } else {
            // Any other escape is copied with the character it protects.
            repaired.append(text.substr(i, 2));
            ++i;
        }
    }
    return nlohmann::json::parse(repaired, nullptr, false);
}

// The elements of a JSON array, each parsed on its own, so that one record that does not
// parse costs only itself; text that is not an array gives none.
std::vector<nlohmann::json> parse_records(std::string_view raw) {
    const std::string text = base::lossy_utf8(raw);
    std::vector<nlohmann::json> records;
    const auto open = text.find_first_not_of(" \t\r\n");
    if (open == std::string::npos || text[open] != '[') {
        return records;
    }
    int depth = 0;
    bool in_string = false;
    std::size_t start = open + 1;
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ',' || c == ']')) {
            auto record = parse_record(std::string_view(text).substr(start, i - start));
            if (!record.is_discarded()) {
                records.push_back(std::move(record));
            }
            if (c == ']') {
                break;
            }
            start = i + 1;
        }
    }
    return records;
}

std::string text_field(const nlohmann::json& row, const char* key) {
    const auto found = row.find(key);
    return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string status_word(std::string_view active, std::string_view sub) {
    if (active == "active" || active == "reloading") {
        // A one-shot service that has done its work runs nothing any more.
        return sub == "exited" ? "Stopped" : "Running";
    }
    if (active == "activating") {
        return "StartPending";
    }
    if (active == "deactivating") {
        return "StopPending";
    }
    return "Stopped";
}

std::string start_word(std::string_view file_state) {
    if (file_state == "enabled" || file_state == "enabled-runtime" || file_state == "alias") {
        return "Automatic";
    }
    if (file_state == "disabled" || file_state == "masked" || file_state == "masked-runtime") {
        return "Disabled";
    }
    return "Manual";
}

// "getty@tty1.service" is started by the template "getty@.service".
std::string template_of(std::string_view unit) {
    const auto at = unit.find('@');
    if (at == std::string_view::npos) {
        return {};
    }
    return std::string(unit.substr(0, at + 1)) + std::string(kServiceSuffix);
}

}  // namespace

nlohmann::ordered_json services_from_systemctl(std::string_view units_json, std::string_view unit_files_json) {
    std::map<std::string, std::string> file_states;
    for (const auto& row : parse_records(unit_files_json)) {
        if (row.is_object()) {
            file_states.emplace(text_field(row, "unit_file"), text_field(row, "state"));
        }
    }
    const auto start_type = [&](const std::string& unit, std::string_view load) {
        if (load == "masked") {
            return start_word("masked");
        }
        auto found = file_states.find(unit);
        if (found == file_states.end()) {
            found = file_states.find(template_of(unit));
        }
        return start_word(found == file_states.end() ? "static" : found->second);
    };

    struct Service {
        std::string display_name;
        std::string status;
        std::string start_type;
    };
    std::map<std::string, Service> services;
    for (const auto& row : parse_records(units_json)) {
        if (!row.is_object()) {
            continue;
        }
        const std::string unit = text_field(row, "unit");
        if (!unit.ends_with(kServiceSuffix)) {
            continue;
        }
        services.emplace(unit, Service{text_field(row, "description"),
                                       status_word(text_field(row, "active"), text_field(row, "sub")),
                                       start_type(unit, text_field(row, "load"))});
    }
    for (const auto& [unit, state] : file_states) {
        // Templates are not services of their own until an instance of them runs.
        if (unit.ends_with(kServiceSuffix) && !unit.ends_with("@" + std::string(kServiceSuffix))) {
            services.try_emplace(unit, Service{"", "Stopped", start_word(state)});
        }
    }

    auto list = nlohmann::ordered_json::array();
    for (const auto& [unit, service] : services) {
        const std::string name = unit.substr(0, unit.size() - kServiceSuffix.size());
        list.push_back({{"Name", name},
                        {"DisplayName", service.display_name.empty() ? name : service.display_name},
                        {"Status", service.status},
                        {"StartType", service.start_type}});
    }
    return list;
}

RunResult run_services_script() {
    RunOptions options;
    options.time_limit = std::chrono::seconds(10);
    const auto units = run_and_wait("systemctl",
                                    {"list-units", "--type=service", "--all", "--no-pager", "--output=json"}, options);
    if (!units || units->exit_code != 0 || units->timed_out) {
        return RunResult{0, "", "", false};
    }
    const auto files = run_and_wait("systemctl", {"list-unit-files", "--type=service", "--no-pager", "--output=json"},
                                    options);
    const std::string files_text = files && files->exit_code == 0 && !files->timed_out ? files->out : "";
    return RunResult{0, convert_to_json(services_from_systemctl(units->out, files_text)), "", false};
}

}  // namespace platform
