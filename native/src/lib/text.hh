// Text helpers: UTF-8 validity and repair, Unicode lower-casing, paths and log lines as text.
#pragma once

#include <string>
#include <string_view>

namespace quex {

/// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

/// Decodes UTF-8 lossily: each maximal ill-formed subpart becomes one U+FFFD.
std::string repair_utf8(std::string_view bytes);

/// Unicode lower-casing of a UTF-8 text (ill-formed parts are repaired first).
std::string to_lower_unicode(std::string_view text);

/// ASCII-only lower-casing, for extensions compared against ASCII tables.
std::string to_lower_ascii(std::string_view text);

/// A path's bytes as text for the page, without loss: paths on this system are bytes, and a name
/// such as "caf\xE9.md" (Latin-1) must still open. Each byte of an ill-formed sequence, and of
/// a character in U+10FF80–U+10FFFF itself, becomes the private-use character U+10FF00 + byte;
/// everything else stays as it is, so UTF-8 paths are unchanged.
std::string path_to_page(std::string_view bytes);

/// The exact bytes of a path the page got from `path_to_page` (text that never went through it
/// comes back unchanged unless it holds U+10FF80–U+10FFFF).
std::string path_from_page(std::string_view text);

/// "%" with two hex digits (either case) becomes that byte; anything else, a malformed "%zz"
/// or a lone "%" and "+" included, stays as written. The result is bytes, not always UTF-8.
std::string percent_decode(std::string_view text);

/// `text` fit for one log line: control characters (a newline in a file name, say) become
/// "\n", "\r", "\t" or "\xNN", so a name cannot split the line or forge the next one.
std::string log_text(std::string_view text);

}  // namespace quex
