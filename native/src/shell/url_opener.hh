// The system's URL and file openers (GIO's default handler for a URI's scheme or a file's type).
#pragma once

#include <optional>
#include <string>

namespace quex {

/// Hands `url` to the desktop's default handler; the failure description, or nullopt.
std::optional<std::string> open_url_with_system(const std::string& url);

/// Opens the local file at the absolute `path` in the desktop's default application for its
/// type; the failure description, or nullopt.
std::optional<std::string> open_file_with_system(const std::string& path);

}  // namespace quex
