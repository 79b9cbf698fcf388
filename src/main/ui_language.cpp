#include "main/ui_language.hpp"

namespace shell {

namespace {

bool is_plain_locale(std::string_view name) {
    const std::string_view head = name.substr(0, name.find_first_of(".@"));
    return head == "C" || head == "POSIX";
}

std::vector<std::string> split_list(std::string_view list) {
    std::vector<std::string> parts;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view part = list.substr(0, colon);
        if (!part.empty()) {
            parts.emplace_back(part);
        }
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }
    return parts;
}

}  // namespace

std::vector<std::string> ui_locales(const EnvReader& env) {
    std::optional<std::string> locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env(name);
        if (value && !value->empty()) {
            locale = std::move(value);
            break;
        }
    }
    if (locale && !is_plain_locale(*locale)) {
        if (const auto language = env("LANGUAGE")) {
            auto list = split_list(*language);
            if (!list.empty()) {
                return list;
            }
        }
    }
    if (!locale) {
        return {};
    }
    return {*locale};
}

std::string primary_language(std::string_view locale) {
    return std::string(locale.substr(0, locale.find_first_of("_.@-")));
}

std::vector<std::string> preferred_web_languages(const EnvReader& env) {
    std::vector<std::string> tags;
    for (const std::string& locale : ui_locales(env)) {
        if (is_plain_locale(locale)) {
            continue;
        }
        std::string tag = locale.substr(0, locale.find_first_of(".@"));
        for (char& c : tag) {
            if (c == '_') {
                c = '-';
            }
        }
        if (!tag.empty()) {
            tags.push_back(std::move(tag));
        }
    }
    return tags;
}

}  // namespace shell
