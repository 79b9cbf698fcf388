#include "base/unicode_lower.hpp"

#include <cstdint>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace base {

std::string unicode_lower(std::string_view utf8) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    std::string lowered;
    unicode.toLower(icu::Locale::getRoot()).toUTF8String(lowered);
    return lowered;
}

}  // namespace base
