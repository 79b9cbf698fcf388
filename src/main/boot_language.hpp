#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Runs `reg` with the arguments and answers its standard output, or nothing
// when it could not be started.
using RegRunner = std::function<std::optional<std::string>(const std::vector<std::string>& args)>;

// What one `reg query` printed: nothing when it holds no decimal number (the
// next maker key is tried), else the language it names, "" for one we do not
// know (the search ends).
std::optional<std::string> installer_language(std::string_view reg_output);

// The language an installer stored for the product, or "": each maker key is
// asked in turn until one answers a number.
std::string boot_language(const std::vector<std::string>& maker_keys, std::string_view product, const RegRunner& run);

// The maker keys of this build: the publisher when set, then the identifier's
// second dot-separated part when it has one.
std::vector<std::string> maker_keys(std::string_view publisher, std::string_view identifier);

// Runs the real `reg` through the spawn facility.
std::optional<std::string> run_reg(const std::vector<std::string>& args);

}  // namespace shell
