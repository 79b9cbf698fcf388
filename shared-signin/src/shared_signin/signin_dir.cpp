/*
 * Works out the folder where the programs meet, and supplies the clock and the folder opening that
 * the record, lock and marker code share. The path depends on the environment alone, so programs
 * with the same settings arrive at the same folder without talking to each other.
 */
#include "shared_signin/signin_dir.hpp"

#include "base/utf8.hpp"
#include "platform/environment.hpp"
#include "platform/private_files.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace shared_signin {
namespace {

std::string env_text(const std::string& name) {
    return platform::environment_variable(name).value_or("");
}

}  // namespace

std::string home_hash(std::string_view bytes) {
    // Start value and multiplier are the low halves of the 64-bit FNV ones; multiplying modulo
    // 2^32 needs no higher bits. Empty input gives "84222325".
    std::uint32_t hash = 0x84222325U;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x1B3U;
    }
    // Eight digits and the terminating zero; %08x keeps leading zeros, so the length is fixed.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    return digits;
}

std::string signin_dir() {
    if (auto chosen = env_text("TOLVI_SIGNIN_DIR"); !chosen.empty()) {
        return chosen;
    }
    const auto runtime = env_text("XDG_RUNTIME_DIR");
    const std::filesystem::path base = runtime.empty() ? std::filesystem::path(platform::temp_folder())
                                                       : std::filesystem::path(runtime);
    // A HOME that is not UTF-8 hashes as if it were unset.
    const auto home = env_text("HOME");
    const std::string_view hashed = base::is_valid_utf8(home) ? home : std::string_view();
    // With XDG_RUNTIME_DIR=/run/user/1000 and no HOME this gives
    // /run/user/1000/tolvi-signin-84222325.
    return (base / ("tolvi-signin-" + home_hash(hashed))).string();
}

std::int64_t now_ms() {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return std::max<std::int64_t>(since.count(), 0);
}

std::expected<platform::PrivateFolder, std::string> open_signin_dir(const std::string& dir, bool create) {
    return platform::PrivateFolder::open(dir, create);
}

}  // namespace shared_signin
