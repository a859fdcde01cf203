// The `path_kind` command: whether a path names a folder, a file or nothing.
#pragma once

#include <string>

#include "json_text.hh"
#include "text.hh"

namespace quex {

enum class PathKind { folder, file, missing };

/// What `path` names, links followed: a folder, anything else that exists (a file), or nothing
/// reachable (missing, a dangling link, a path that cannot be looked up).
PathKind path_kind(const std::string& path);

/// {"kind": "folder" | "file" | "missing"}
Json to_json(PathKind kind);

}  // namespace quex
