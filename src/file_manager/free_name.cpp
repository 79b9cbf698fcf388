#include "file_manager/free_name.hpp"

#include "file_manager/path_text.hpp"
#include "platform/files.hpp"

namespace fm {
namespace {

constexpr int kLastNumber = 9999;

bool is_taken(const std::string& path) {
    return platform::target_metadata(path).has_value();
}

// The path itself for 1, "stem (n).ext" from 2 on.
std::string numbered(const std::string& path, int n) {
    if (n == 1) {
        return path;
    }
    const auto parts = split_name(last_component(path).value_or(std::string_view()));
    const std::string extension = parts.extension ? "." + std::string(*parts.extension) : std::string();
    return replace_last_component(path, std::string(parts.stem) + " (" + std::to_string(n) + ")" + extension);
}

}  // namespace

std::string free_target_name(const std::string& path) {
    for (int n = 1; n <= kLastNumber; ++n) {
        std::string candidate = numbered(path, n);
        if (!is_taken(candidate)) {
            return candidate;
        }
    }
    return path;
}

std::expected<std::string, platform::ChangeFailure> create_at_free_name(
    const std::string& path,
    const std::function<std::expected<void, platform::ChangeFailure>(const std::string&)>& create) {
    for (int n = 1; n <= kLastNumber; ++n) {
        std::string candidate = numbered(path, n);
        if (is_taken(candidate)) {
            continue;
        }
        auto created = create(candidate);
        if (created) {
            return candidate;
        }
        if (created.error().reason != std::errc::file_exists) {
            return std::unexpected(std::move(created).error());
        }
    }
    // Every name is taken: the creation fails on the path itself.
    if (auto created = create(path); !created) {
        return std::unexpected(std::move(created).error());
    }
    return path;
}

}  // namespace fm
