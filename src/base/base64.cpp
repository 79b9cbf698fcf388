#include "base/base64.hpp"

#include <glib.h>

namespace base {

std::string base64(std::string_view bytes) {
    g_autofree gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    return encoded;
}

}  // namespace base
