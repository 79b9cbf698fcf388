#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Speech through speech-dispatcher's "spd-say", found on PATH.
std::optional<std::string> find_speech_tool();

// Whether speech can be used, probed once per process and never refreshed.
bool tts_available();

[[nodiscard]] std::expected<nlohmann::json, std::string> tts_speak(std::string_view text,
                                                                   const std::optional<std::string>& lang,
                                                                   std::optional<float> rate);
[[nodiscard]] std::expected<nlohmann::json, std::string> tts_stop();

// The speaking run's arguments after the tool name, for the text as it is to
// be spoken (already cut to its first 400 characters).
std::vector<std::string> speech_arguments(std::string_view text, const std::optional<std::string>& lang,
                                          std::optional<float> rate);

// The first `count` Unicode scalar values of UTF-8 text.
std::string_view first_characters(std::string_view text, std::size_t count);

// True when the text holds nothing but Unicode white space.
bool is_blank(std::string_view text);

}  // namespace shell
