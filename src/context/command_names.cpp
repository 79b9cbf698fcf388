#include "context/command_names.hpp"

#include <mutex>

namespace context {
namespace {

struct HandedNames {
    std::mutex mutex;
    std::vector<std::string> names;
    bool read = false;
};

HandedNames& handed() {
    static HandedNames names;
    return names;
}

}  // namespace

std::expected<void, std::string> use_command_names(std::span<const std::string_view> served) {
    if (std::ranges::adjacent_find(served, std::ranges::greater_equal{}) != served.end()) {
        return std::unexpected(std::string("the served command names must be in byte order, each once"));
    }
    for (std::string_view name : served) {
        if (std::ranges::binary_search(kPermissionOnlyCommands, name)) {
            return std::unexpected("the permission-only name " + std::string(name) + " must not be served");
        }
    }
    HandedNames& names = handed();
    std::lock_guard lock(names.mutex);
    if (names.read) {
        return std::unexpected(std::string("the permission tables were built before the command names came"));
    }
    names.names.assign(served.begin(), served.end());
    return {};
}

std::vector<std::string> served_command_names() {
    HandedNames& names = handed();
    std::lock_guard lock(names.mutex);
    names.read = true;
    return names.names;
}

}  // namespace context
