#include "base/os_error.hpp"

#include <locale.h>
#include <string.h>

namespace base {

locale_t c_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

std::string os_error_text(int errnum) {
    std::string message = strerror_l(errnum, c_locale());
    while (!message.empty() &&
           (message.back() == ' ' || message.back() == '\n' || message.back() == '\r' || message.back() == '\t')) {
        message.pop_back();
    }
    return message + " (os error " + std::to_string(errnum) + ")";
}

}  // namespace base
