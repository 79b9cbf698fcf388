#include "main/fatal_exit.hpp"

#include <unistd.h>

#include <cstdio>

namespace shell {

void fatal_exit(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(101);
}

}  // namespace shell
