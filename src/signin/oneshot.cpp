#include "signin/oneshot.hpp"

#include "shared_signin/signin_dir.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace signin {
namespace {

void print(std::FILE* stream, const std::string& line) {
    std::fputs((line + "\n").c_str(), stream);
    std::fflush(stream);
}

bool has_switch(std::span<char* const> arguments, std::string_view name) {
    return std::ranges::any_of(arguments.subspan(arguments.empty() ? 0 : 1),
                               [name](const char* argument) { return argument != nullptr && argument == name; });
}

}  // namespace

int run_signin_state_mode(const shared_signin::SigninContext& context) {
    const auto record = shared_signin::read_shared_record(context.store, platform::Unlock::never);
    print(stdout, std::string("shared sign-in: ") + (record && record->has_value() ? "signed in" : "signed out"));
    return 0;
}

int run_signout_mode(const shared_signin::SigninContext& context) {
    const auto removed = shared_signin::sign_out(context);
    if (!removed) {
        print(stderr, "shared sign-in: sign-out failed (" + std::string(removed.error().word()) + ")");
        return 2;
    }
    print(stdout, std::string("shared sign-in: signed out (") + (*removed ? "record removed" : "no record") + ")");
    return 0;
}

std::optional<int> run_oneshot_mode(std::span<char* const> arguments) {
    const bool state = has_switch(arguments, "--tolvi-signin-state");
    if (!state && !has_switch(arguments, "--tolvi-signout")) {
        return std::nullopt;
    }
    const auto context = shared_signin::signin_context(shared_signin::signin_dir());
    return state ? run_signin_state_mode(context) : run_signout_mode(context);
}

}  // namespace signin
