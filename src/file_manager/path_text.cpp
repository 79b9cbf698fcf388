#include "file_manager/path_text.hpp"

#include <algorithm>

namespace fm {
namespace {

struct Component {
    std::size_t start;
    std::string_view text;
};

// The components in order. A leading "." of a relative path stays, as it is part of the text
// that a parent keeps ("./a" has the parent "."); every other "." and every empty one go.
std::vector<Component> components(std::string_view path) {
    std::vector<Component> found;
    std::size_t at = 0;
    while (at < path.size()) {
        if (path[at] == '/') {
            ++at;
            continue;
        }
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view text = path.substr(at, end - at);
        if (text != "." || at == 0) {
            found.push_back({at, text});
        }
        at = end;
    }
    return found;
}

bool is_name(std::string_view component) {
    return component != "." && component != "..";
}

}  // namespace

std::optional<std::string_view> last_component(std::string_view path) {
    const auto found = components(path);
    if (found.empty() || !is_name(found.back().text)) {
        return std::nullopt;
    }
    return found.back().text;
}

bool ends_in_a_name(std::string_view path) {
    const std::string_view trimmed = path.substr(0, path.find_last_not_of('/') + 1);
    const std::string_view last = trimmed.substr(trimmed.find_last_of('/') + 1);
    return !last.empty() && is_name(last);
}

std::optional<std::string> parent_path(std::string_view path) {
    const auto found = components(path);
    if (found.empty()) {
        return std::nullopt;
    }
    // The root's separator is never taken away, nor a leading "." of a relative path.
    const std::size_t floor = path.starts_with('/') ? 1 : 0;
    std::size_t end = found.back().start;
    while (end > floor) {
        if (path[end - 1] == '/') {
            --end;
        } else if (path[end - 1] == '.' && end - 1 > 0 && path[end - 2] == '/' && end - 1 >= floor) {
            --end;
        } else {
            break;
        }
    }
    return std::string(path.substr(0, end));
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && !joined.ends_with('/')) {
        joined += '/';
    }
    joined += name;
    return joined;
}

std::string replace_last_component(std::string_view path, std::string_view name) {
    if (!last_component(path)) {
        return join_path(path, name);
    }
    return join_path(parent_path(path).value_or(std::string()), name);
}

NameParts split_name(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {name, std::nullopt};
    }
    return {name.substr(0, dot), name.substr(dot + 1)};
}

std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> parts;
    if (path.starts_with('/')) {
        parts.emplace_back();
    }
    for (const auto& component : components(path)) {
        if (component.text != ".") {
            parts.push_back(component.text);
        }
    }
    return parts;
}

bool lies_in(std::string_view inner, std::string_view outer) {
    const auto inner_parts = path_components(inner);
    const auto outer_parts = path_components(outer);
    return outer_parts.size() <= inner_parts.size() &&
           std::equal(outer_parts.begin(), outer_parts.end(), inner_parts.begin());
}

}  // namespace fm
