#pragma once

#include <locale.h>

#include <string>
#include <string_view>

namespace base {

// The answer when a bare program name is found neither on PATH nor among
// the built-in stand-ins.
inline constexpr std::string_view kProgramNotFound = "program not found";

// The system's message for `errnum` in the C locale, then " (os error N)".
// GTK sets the process locale at start, so plain strerror would translate it.
std::string os_error_text(int errnum);

// The C locale, made once, for texts that must not follow the locale GTK sets.
locale_t c_locale();

}  // namespace base
