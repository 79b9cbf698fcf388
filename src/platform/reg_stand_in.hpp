#pragma once

namespace platform {

// Registers the Linux stand-in for `reg`. Linux has no installer registry, so
// a query of the installer language answers as Windows does for a value that
// does not exist: nothing on stdout, an error line, exit code 1.
void register_reg_stand_in();

}  // namespace platform
