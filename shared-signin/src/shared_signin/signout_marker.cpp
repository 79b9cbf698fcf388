/*
 * Keeps the time of the last sign-out as decimal text in a small file. mark_signed_out reads the
 * old value, picks a larger one and replaces the file; read_signed_out_at turns a missing folder,
 * file or number into 0. Reading and replacing are separate steps, so sign_out calls this under
 * the device lock to keep two writers from starting at the same value.
 */
#include "shared_signin/signout_marker.hpp"

#include "base/ascii.hpp"
#include "base/expected.hpp"
#include "shared_signin/signin_dir.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace shared_signin {
namespace {

constexpr std::string_view kMarkerName = "signed-out-at";
// Far more than any decimal i64 with white space around it.
constexpr std::size_t kMarkerReadCap = 256;

}  // namespace

std::optional<std::int64_t> parse_marker(std::string_view text) {
    text = base::trim_ascii_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // One sign has been taken off by now, so "+-5", "5 6" and a lone "-" all end here.
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // Read the magnitude as unsigned so that the smallest i64 still parses.
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A number too large even for 64 unsigned bits is reported as an error here.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max + 1) {
            return std::nullopt;
        }
        // The smallest i64 has magnitude max + 1, which does not fit the signed type, so it cannot
        // be made by negating.
        return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > max) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::int64_t read_signed_out_at(const std::string& dir) {
    // Opened without creating, so a mere look leaves no folder behind.
    const auto folder = open_signin_dir(dir, false);
    const auto text = folder ? folder->read_small(kMarkerName, kMarkerReadCap) : std::nullopt;
    return text ? parse_marker(*text).value_or(0) : 0;
}

std::int64_t mark_signed_out(const std::string& dir) {
    const std::int64_t previous = read_signed_out_at(dir);
    // The step past the old value covers a clock set back: marker 1000 and clock 900 give 1001. At
    // the i64 maximum it stays put, as adding one would overflow.
    const std::int64_t next = std::max(now_ms(),
                                       previous == std::numeric_limits<std::int64_t>::max() ? previous : previous + 1);
    auto folder = open_signin_dir(dir, true);
    if (!folder) {
        base::log_dropped("[tolvi-signin] sign-out marker", folder);
        return next;
    }
    base::log_dropped("[tolvi-signin] sign-out marker", folder->replace(kMarkerName, std::to_string(next)));
    return next;
}

}  // namespace shared_signin
