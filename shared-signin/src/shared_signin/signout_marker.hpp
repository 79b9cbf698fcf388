#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

// The file "signed-out-at" in the sign-in folder tells every running program of the
// family when the last sign-out happened (milliseconds since 1970).

// Trimmed text of an optional sign and digits only; nothing otherwise.
std::optional<std::int64_t> parse_marker(std::string_view text);

// The marker's value; 0 when it is missing or unreadable.
std::int64_t read_signed_out_at(const std::string& dir);

// Writes max(now, marker + 1), so the marker always grows; failures are ignored.
// Readers never see a half-written file: the value goes to a temporary file first.
// Answers the value meant to be written.
std::int64_t mark_signed_out(const std::string& dir);

}  // namespace shared_signin
