#include "platform/linux/child_env.hpp"

#include "platform/spawn.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace platform {
namespace {

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Written once by main before any thread starts, read afterwards.
std::optional<std::vector<std::string>>& kept_environment() {
    static std::optional<std::vector<std::string>> kept;
    return kept;
}

}  // namespace

void keep_start_environment() {
    kept_environment() = own_environment();
}

std::vector<std::string> start_environment() {
    return kept_environment().value_or(own_environment());
}

std::vector<std::string> own_environment() {
    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    return env;
}

std::vector<std::string> environment_with(const std::vector<std::string>& base, const Overrides& overrides) {
    std::vector<std::string> env;
    for (const std::string& entry : base) {
        const std::string_view key = std::string_view(entry).substr(0, entry.find('='));
        if (std::ranges::none_of(overrides, [key](const auto& set) { return set.first == key; })) {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : overrides) {
        env.push_back(name + "=" + value);
    }
    return env;
}

std::optional<std::string_view> environment_value(const std::vector<std::string>& env, std::string_view name) {
    for (const std::string& entry : env) {
        const std::string_view text(entry);
        if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=') {
            return text.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

std::optional<std::string> find_on_path(std::string_view name, std::string_view path_list) {
    while (true) {
        const std::size_t colon = path_list.find(':');
        const std::string_view folder = path_list.substr(0, colon);
        const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" +
                                      std::string(name);
        if (is_executable_file(candidate)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        path_list.remove_prefix(colon + 1);
    }
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace platform
