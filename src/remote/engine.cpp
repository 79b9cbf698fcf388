#include "remote/engine.hpp"

#include "base/ascii.hpp"
#include "base/expected.hpp"
#include "base/lines.hpp"
#include "base/utf8.hpp"
#include "platform/elevation.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/own_executable.hpp"
#include "platform/spawn.hpp"

namespace remote {
namespace {

constexpr std::string_view kBlank = " \t\r\n\v\f";

bool is_regular_file(const std::string& path) {
    const auto metadata = platform::target_metadata(path);
    return metadata && metadata->regular;
}

std::optional<std::string> valid_env(const std::string& name) {
    auto value = platform::environment_variable(name);
    if (!value || !base::is_valid_utf8(*value)) {
        return std::nullopt;
    }
    return value;
}

std::unexpected<std::string> failure(std::string_view text) {
    return std::unexpected(std::string(text));
}

[[nodiscard]] std::expected<std::string, std::string> installed_engine(const EngineSearch& search) {
    auto engine = find_engine(search);
    if (!engine) {
        return failure(kEngineNotInstalled);
    }
    return *engine;
}

// The gate, then the engine, in the order every command needs them.
[[nodiscard]] std::expected<std::string, std::string> gated_engine(const EngineSearch& search,
                                                                   std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(gate);
    }
    return installed_engine(search);
}

// Decodes one UTF-8 sequence of valid text; answers the code point and advances.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t point = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    }
    at += length;
    return point;
}

}  // namespace

EngineSearch engine_search() {
    EngineSearch search;
    if (auto own = platform::own_executable_path()) {
        search.own_executable = std::move(*own);
    }
    search.program_files = valid_env("ProgramFiles");
    search.program_w6432 = valid_env("ProgramW6432");
    return search;
}

std::optional<std::string> find_engine(const EngineSearch& search) {
    std::vector<std::string> candidates;
    if (search.own_executable) {
        const auto slash = search.own_executable->find_last_of('/');
        if (slash != std::string::npos) {
            candidates.push_back(search.own_executable->substr(0, slash) + "/engine/tolviremotedesktop.exe");
        }
    }
    for (const auto& folder : {search.program_files, search.program_w6432}) {
        if (folder) {
            candidates.push_back(*folder + "/TolviRemoteDesktop/TolviRemoteDesktop.exe");
            candidates.push_back(*folder + "/TolviRemoteDesktop/tolviremotedesktop.exe");
        }
    }
    for (auto& candidate : candidates) {
        if (is_regular_file(candidate)) {
            return std::move(candidate);
        }
    }
    return std::nullopt;
}

std::expected<std::string, std::string> run_engine(const std::string& engine, std::string_view flag,
                                                   std::chrono::milliseconds time_limit) {
    platform::RunOptions options;
    options.time_limit = time_limit;
    const auto ran = platform::run_and_wait(engine, {std::string(flag)}, options);
    if (!ran) {
        return base::error_of(ran);
    }
    // What an engine that was ended printed is no answer of it.
    if (ran->timed_out) {
        return failure(kEngineTimedOut);
    }
    return std::string(base::trim_ascii_space(base::lossy_utf8(ran->out)));
}

nlohmann::json engine_info(std::string_view output) {
    std::string_view line = "{}";
    base::for_each_line(output, [&](std::string_view candidate) {
        if (candidate.ends_with('\r')) {
            candidate.remove_suffix(1);
        }
        const auto start = candidate.find_first_not_of(kBlank);
        if (start != std::string_view::npos && candidate[start] == '{') {
            line = candidate;
            return false;
        }
        return true;
    });
    nlohmann::json info = nlohmann::json::parse(line, nullptr, false);
    if (!info.is_object()) {
        info = nlohmann::json::object();
    }
    info["installed"] = true;
    const auto service = info.find("service");
    if (service == info.end() || *service != true) {
        info["id"] = nullptr;
    }
    return info;
}

bool is_acceptable_password(std::string_view password) {
    constexpr std::size_t kMinCharacters = 8;
    constexpr std::size_t kMaxBytes = 128;
    if (password.size() > kMaxBytes || !base::is_valid_utf8(password)) {
        return false;
    }
    std::size_t characters = 0;
    for (std::size_t at = 0; at < password.size(); ++characters) {
        const char32_t point = next_code_point(password, at);
        if (point <= 0x20 || point == 0x7F || point == '"' || point == '\'' || (point >= 0x2018 && point <= 0x201B)) {
            return false;
        }
    }
    return characters >= kMinCharacters;
}

std::expected<nlohmann::json, std::string> rd_info(const EngineSearch& search, std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(gate);
    }
    const auto engine = find_engine(search);
    if (!engine) {
        return nlohmann::json{{"installed", false}};
    }
    const auto output = run_engine(*engine, "--tolvi-info");
    if (!output) {
        return base::error_of(output);
    }
    return engine_info(*output);
}

std::expected<nlohmann::json, std::string> rd_start(const EngineSearch& search, std::string_view panel_start_url) {
    const auto engine = gated_engine(search, panel_start_url);
    if (!engine) {
        return base::error_of(engine);
    }
    if (auto started = platform::run_elevated(*engine, {"--install-service"}, false); !started) {
        return base::error_of(started);
    }
    return nullptr;
}

std::expected<nlohmann::json, std::string> rd_set_password(const EngineSearch& search, std::string_view password,
                                                           std::string_view panel_start_url) {
    if (auto gate = context::require_panel_app(kPanelApp, panel_start_url); !gate) {
        return base::error_of(gate);
    }
    if (!is_acceptable_password(password)) {
        return failure(kBadPassword);
    }
    const auto engine = installed_engine(search);
    if (!engine) {
        return base::error_of(engine);
    }
    if (auto ran = platform::run_elevated(*engine, {"--password", std::string(password)}, true); !ran) {
        return base::error_of(ran);
    }
    return nullptr;
}

std::expected<nlohmann::json, std::string> rd_new_password(const EngineSearch& search,
                                                           std::string_view panel_start_url) {
    const auto engine = gated_engine(search, panel_start_url);
    if (!engine) {
        return base::error_of(engine);
    }
    const auto output = run_engine(*engine, "--tolvi-new-password");
    if (!output) {
        return base::error_of(output);
    }
    return nullptr;
}

}  // namespace remote
