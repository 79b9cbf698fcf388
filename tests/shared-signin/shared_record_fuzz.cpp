#include "shared_signin/shared_record.hpp"
#include "shared_signin/signout_marker.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// The stored record and the marker are written by any program of the family, so
// their readers take any bytes. A record that reads back must write and read again
// to the same fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)shared_signin::parse_marker(input);
    const auto record = shared_signin::parse_shared_record(input);
    if (!record) {
        return 0;
    }
    const auto again = shared_signin::parse_shared_record(shared_signin::shared_record_json(*record));
    if (!again || again->user_id != record->user_id || again->refresh_token != record->refresh_token ||
        again->updated_at != record->updated_at || again->v != 1) {
        std::abort();
    }
    return 0;
}
