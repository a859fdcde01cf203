// Lexical path handling on path texts: last component, parent, components, join.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quex {

/// The last component of a path, or "" when it has none ("/", "..", "").
std::string last_component(std::string_view path);

/// The path without its last component; "" for a bare name; nullopt when there is no parent
/// (the empty text, or a root alone).
std::optional<std::string> parent_path(std::string_view path);

/// Components of a path: "/" for a leading root, then the names; empty parts and "." inside
/// the path are dropped (a leading "." is kept), ".." is kept.
std::vector<std::string> path_components(std::string_view path);

/// Whether the path starts at the file-system root.
bool is_absolute_path(std::string_view path);

/// The process's current folder, or "" when it cannot be read.
std::string current_folder();

/// The path with every link resolved (absolute, no "." or ".."), or "" when it cannot be
/// (nothing there, a dangling link, a loop, a folder we may not enter).
std::string resolved_path(const std::string& path);

}  // namespace quex
