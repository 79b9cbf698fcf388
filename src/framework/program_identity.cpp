/*
 * Copies the identifier into a string first, since both C calls need terminated text.
 */
#include "framework/program_identity.hpp"

#include <gdk/gdk.h>

#include <string>

namespace framework {

void set_program_identity(std::string_view identifier) {
    const std::string name(identifier);
    g_set_prgname(name.c_str());
    gdk_set_program_class(name.c_str());
}

}  // namespace framework
