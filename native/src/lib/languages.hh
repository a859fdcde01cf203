// The user's languages, as the desktop names them, in the form a web view takes.
#pragma once

#include <string>
#include <vector>

namespace quex {

/// The language tags ("ja-JP", "ja") for locale names in the order the C library lists them
/// (GLib's language names: "ja_JP.UTF-8", "ja_JP", "ja.UTF-8", "ja", "C"). Codesets and
/// modifiers are dropped, "_" becomes "-", "C" and "POSIX" are left out, and each tag comes once.
std::vector<std::string> language_tags(const std::vector<std::string>& locale_names);

/// The desktop's language tags: `language_tags` of GLib's language names for messages.
std::vector<std::string> desktop_language_tags();

}  // namespace quex
