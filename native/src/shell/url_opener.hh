// The system's URL opener (GIO's default handler for a URI's scheme).
#pragma once

#include <optional>
#include <string>

namespace quex {

/// Hands `url` to the desktop's default handler; the failure description, or nullopt.
std::optional<std::string> open_url_with_system(const std::string& url);

}  // namespace quex
