/*
 * Supplies the arguments of two nvidia-smi runs and turns their text into JSON. nvidia_records()
 * cuts each line at commas and picks fields by position, so its indices must follow the column
 * order in nvidia_query_args(). add_pmon_figures() cuts at runs of blanks and takes the process id
 * from column 1 and its load from column 3. Lines with too few fields are skipped, so an empty
 * output adds nothing.
 */
#include "system_monitor/gpu_nvidia.hpp"

#include "base/lines.hpp"
#include "base/whole_number.hpp"
#include "system_monitor/json_number.hpp"
#include "system_monitor/parse_f64.hpp"
#include "system_monitor/white_space.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

namespace sysmon {
namespace {

// The query prints memory in MiB without the unit, so 2048 becomes 2147483648 bytes.
constexpr double kMebibyte = 1048576.0;

// The views point into text, so the program output must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    base::for_each_line(text, [&](std::string_view line) {
        // Fields are trimmed of white space, so a "\r" at the very end is dropped either way.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
    });
    return lines;
}

// Empty fields are kept so that later ones hold their positions: "0,,5" gives "0", "" and "5".
// split_blanks() differs here, as it treats a run of blanks as one separator.
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = line.find(',');
        fields.push_back(trim_white_space(line.substr(0, comma)));
        if (comma == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(comma + 1);
    }
}

std::vector<std::string_view> split_blanks(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto start = line.find_first_not_of(" \t\r\v\f", at);
        if (start == std::string_view::npos) {
            break;
        }
        const auto end = line.find_first_of(" \t\r\v\f", start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return fields;
}

double figure_or_zero(const std::vector<std::string_view>& fields, std::size_t index) {
    return index < fields.size() ? parse_f64(fields[index]).value_or(0) : 0;
}

}  // namespace

std::vector<std::string> nvidia_query_args() {
    return {
        "--query-gpu=index,name,utilization.gpu,memory.used,memory.total,temperature.gpu,driver_version,"
        "pci.bus_id,utilization.encoder,utilization.decoder",
        "--format=csv,noheader,nounits"};
}

std::vector<std::string> nvidia_pmon_args() {
    // The count of 1 makes pmon print one round and exit; without a count it would keep printing
    // and the run would not end by itself.
    return {"pmon", "-c", "1", "-s", "u"};
}

nlohmann::json nvidia_records(std::string_view query_output) {
    auto records = nlohmann::json::array();
    for (const auto line : lines_of(query_output)) {
        const auto fields = split_fields(line);
        // Eight fields reach up to the bus id at index 7, so the direct accesses below stay in
        // range. Encoder and decoder, at 8 and 9, may be missing and are then 0 through
        // figure_or_zero().
        if (fields.size() < 8) {
            continue;
        }
        const double util = figure_or_zero(fields, 2);
        // An unreadable temperature stays null, unlike the other figures, since 0 would pass for a
        // real reading.
        const auto temp = parse_f64(fields[5]);
        records.push_back({
            {"id", "nv" + std::string(fields[0])},
            {"name", std::string(fields[1])},
            {"util", finite_or_null(util)},
            {"engines",
             {{"3D", finite_or_null(util)},
              {"VideoEncode", finite_or_null(figure_or_zero(fields, 8))},
              {"VideoDecode", finite_or_null(figure_or_zero(fields, 9))}}},
            {"ded_used", finite_or_null(figure_or_zero(fields, 3) * kMebibyte)},
            {"ded_total", finite_or_null(figure_or_zero(fields, 4) * kMebibyte)},
            {"temp", temp ? finite_or_null(*temp) : nlohmann::json(nullptr)},
            {"driver", std::string(fields[6])},
            {"location", std::string(fields[7])},
            {"vendor", "nvidia"},
        });
    }
    return records;
}

std::optional<std::uint32_t> parse_process_id(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    return base::whole_number<std::uint32_t>(text);
}

void add_pmon_figures(std::string_view pmon_output, nlohmann::json& procs) {
    for (const auto line : lines_of(pmon_output)) {
        if (line.starts_with('#')) {
            continue;
        }
        const auto fields = split_blanks(line);
        if (fields.size() < 4) {
            continue;
        }
        const auto pid = parse_process_id(fields[1]);
        const auto sm = parse_f64(fields[3]);
        // A GPU without processes is listed with "-" in these columns and drops out here. The test
        // must precede the access to procs, because operator[] would insert a null entry for a new
        // process id.
        if (!pid || !sm) {
            continue;
        }
        auto& entry = procs[std::to_string(*pid)];
        const double present = entry.is_number() ? entry.get<double>() : 0;
        entry = finite_or_null(std::max(present, *sm));
    }
}

}  // namespace sysmon
