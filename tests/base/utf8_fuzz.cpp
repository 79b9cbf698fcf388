#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string decoded = base::lossy_utf8(input);
  if (!base::is_valid_utf8(decoded)) std::abort();
  if (base::is_valid_utf8(input) != (decoded == input)) std::abort();
  return 0;
}
