#pragma once

#include "base/os_error.hpp"
#include "platform/change_failure.hpp"

#include <expected>
#include <string>
#include <system_error>

namespace platform::linux_files {

// A failed system call as the file commands answer it.
inline std::unexpected<std::string> failure(int errnum) {
    return std::unexpected(base::os_error_text(errnum));
}

inline std::unexpected<ChangeFailure> change_failure(int errnum) {
    return std::unexpected(
        ChangeFailure(base::os_error_text(errnum), std::error_code(errnum, std::generic_category())));
}

}  // namespace platform::linux_files
