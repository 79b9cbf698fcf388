#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace base {

// Z85 text of `bytes`, whose length must be a multiple of four.
std::string z85_encode(std::span<const std::uint8_t> bytes);

// A fresh per-run key for page calls: 16 random bytes as 20 Z85 characters.
std::string new_invoke_key();

}  // namespace base
