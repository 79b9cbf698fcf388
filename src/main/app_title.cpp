#include "main/app_title.hpp"

namespace shell {

std::string app_title(const EnvReader& env) {
    const auto locales = ui_locales(env);
    if (!locales.empty() && primary_language(locales.front()) == "fa") {
        return std::string(kPersianTitle);
    }
    return std::string(kEnglishTitle);
}

}  // namespace shell
