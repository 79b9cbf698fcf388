#pragma once

#include "framework/command_row.hpp"

#include <span>

namespace remote {

// The remote-desktop engine commands; they answer only in a remote-desktop build.
std::span<const framework::CommandRow> command_rows();

}  // namespace remote
