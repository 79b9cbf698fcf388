#include "main/speech.hpp"

#include "base/expected.hpp"
#include "platform/spawn.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace shell {
namespace {

constexpr std::string_view kSpeechTool = "spd-say";
constexpr std::size_t kMaxCharacters = 400;

// Silences whatever the tool is speaking; the answer does not wait on its outcome.
void stop_speaking(const std::string& tool) {
    base::log_dropped("tts: stop", platform::run_and_wait(tool, {"-C"}));
}

int rate_number(std::optional<float> rate) {
    // Kept in single precision on purpose: 1.005 must come to just under a
    // half and round to 0, as the pages' rate values are 32-bit.
    const float r = std::clamp(rate.value_or(1.0f), 0.1f, 2.0f);
    const float n = std::round((r - 1.0f) * 100.0f);
    return std::clamp(static_cast<int>(n), -100, 100);
}

}  // namespace

std::optional<std::string> find_speech_tool() {
    const auto run = platform::run_and_wait("which", {std::string(kSpeechTool)});
    if (!run || run->exit_code != 0) {
        return std::nullopt;
    }
    return std::string(kSpeechTool);
}

bool tts_available() {
    // Speech commands run one at a time on their own worker, so the cache needs no lock.
    static bool probed = false;
    static bool available = false;
    if (!probed) {
        available = find_speech_tool().has_value();
        probed = true;
    }
    return available;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    for (std::size_t i = 0; i < count && offset < length; ++i) {
        U8_FWD_1(bytes, offset, length);
    }
    return text.substr(0, static_cast<std::size_t>(offset));
}

bool is_blank(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> speech_arguments(std::string_view text, const std::optional<std::string>& lang,
                                          std::optional<float> rate) {
    std::vector<std::string> args{"-r", std::to_string(rate_number(rate))};
    if (lang) {
        args.push_back("-l");
        args.push_back(lang->substr(0, lang->find_first_of("-_")));
    }
    // The page's text comes after the end of the options, so a text that
    // begins with "-" is spoken rather than read as an option.
    args.push_back("--");
    args.emplace_back(text);
    return args;
}

std::expected<nlohmann::json, std::string> tts_speak(std::string_view text, const std::optional<std::string>& lang,
                                                     std::optional<float> rate) {
    const auto tool = find_speech_tool();
    if (!tool) {
        return std::unexpected(std::string("no tts backend"));
    }
    const std::string_view spoken = first_characters(text, kMaxCharacters);
    if (is_blank(spoken)) {
        return nullptr;
    }
    stop_speaking(*tool);
    const auto started = platform::spawn_detached(*tool, speech_arguments(spoken, lang, rate));
    if (!started) {
        return base::error_of(started);
    }
    return nullptr;
}

std::expected<nlohmann::json, std::string> tts_stop() {
    if (const auto tool = find_speech_tool()) {
        stop_speaking(*tool);
    }
    return nullptr;
}

}  // namespace shell
