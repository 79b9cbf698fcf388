#include "main/app_title.hpp"
#include "main/ui_language.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Env = std::map<std::string, std::string>;

shell::EnvReader reader(const Env& env) {
    return [env](const std::string& name) -> std::optional<std::string> {
        const auto found = env.find(name);
        return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

struct Case {
    Env env;
    std::string_view title;
    std::vector<std::string> web_languages;
};

TEST(AppTitle, FollowsTheMessageLanguage) {
    const Case cases[] = {
        {{{"LANG", "fa_IR.UTF-8"}}, shell::kPersianTitle, {"fa-IR"}},
        {{{"LANG", "fa_AF"}}, shell::kPersianTitle, {"fa-AF"}},
        {{{"LANG", "fa"}}, shell::kPersianTitle, {"fa"}},
        {{{"LANG", "ar_EG.UTF-8"}}, shell::kEnglishTitle, {"ar-EG"}},
        {{{"LANG", "en_US.UTF-8"}}, shell::kEnglishTitle, {"en-US"}},
        {{{"LANGUAGE", "en:fa"}, {"LANG", "fa_IR.UTF-8"}}, shell::kEnglishTitle, {"en", "fa"}},
        {{{"LANGUAGE", "fa"}, {"LANG", "C.UTF-8"}}, shell::kEnglishTitle, {}},
        {{{"LC_ALL", "fa_IR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, shell::kPersianTitle, {"fa-IR"}},
        {{{"LC_MESSAGES", "de_DE@euro"}, {"LANG", "fa_IR"}}, shell::kEnglishTitle, {"de-DE"}},
        {{{"LC_ALL", ""}, {"LANG", "fa_IR"}}, shell::kPersianTitle, {"fa-IR"}},
        {{}, shell::kEnglishTitle, {}},
        {{{"LANG", "POSIX"}}, shell::kEnglishTitle, {}},
        {{{"LANG", "fr_FR"}, {"LANGUAGE", "fa_IR:fr"}}, shell::kPersianTitle, {"fa-IR", "fr"}},
    };
    for (const Case& c : cases) {
        const auto env = reader(c.env);
        const std::string label = c.env.empty() ? "empty" : c.env.begin()->first + "=" + c.env.begin()->second;
        EXPECT_EQ(shell::app_title(env), c.title) << label;
        EXPECT_EQ(shell::preferred_web_languages(env), c.web_languages) << label;
    }
}

}  // namespace
