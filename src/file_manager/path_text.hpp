#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fm {

// Path texts as the file commands read them. Only "/" separates; repeated separators and "."
// components count for nothing, except a leading "." of a relative path; ".." is a component of
// its own. These rules decide names, parents and numbered names, so std::filesystem, whose file
// name of "a/" is "" and whose parent of "/home/" is "/home", is not used for them.

// The last component; nothing for "", "/", ".", ".." and any path that ends in "..".
std::optional<std::string_view> last_component(std::string_view path);

// The refusal of a path that names no item by a name of its own.
inline constexpr std::string_view kBadSource = "bad source";

// True when the path ends in a name as written: false for "", "/", ".", "..", "a/." and "a/..",
// whose item is a folder known only by its place, never by a name.
bool ends_in_a_name(std::string_view path);

// The text before the last component with trailing separators and "." components removed;
// nothing for "" and "/". A bare relative name has the empty parent.
std::optional<std::string> parent_path(std::string_view path);

// The folder and a name with one "/" between them, none after an empty folder or a trailing "/".
std::string join_path(std::string_view folder, std::string_view name);

// The path with its last component replaced by name, or name joined to it when it has none.
std::string replace_last_component(std::string_view path, std::string_view name);

// A name split at its last dot: ".profile" has no extension and "notes." the empty one.
struct NameParts {
    std::string_view stem;
    std::optional<std::string_view> extension;
};
NameParts split_name(std::string_view name);

// The components that decide whether one path lies in another: "" stands for the root.
std::vector<std::string_view> path_components(std::string_view path);

// True when every component of outer equals the component of inner at the same place.
bool lies_in(std::string_view inner, std::string_view outer);

}  // namespace fm
