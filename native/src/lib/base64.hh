// Standard base64 (A–Z a–z 0–9 + /, "=" padding, no line breaks), and the web view's looser reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quex {

/// Appends the base64 encoding of `bytes` to `out`.
void append_base64(std::string& out, std::string_view bytes);

/// The bytes `text` encodes; nullopt unless it is whole groups of four of the alphabet, with
/// "=" only as the last one or two characters.
std::optional<std::string> decode_base64(std::string_view text);

/// The bytes `text` encodes, read as loosely as a web view reads a data: address's body: white
/// space skipped, the URL-safe letters ("-", "_") taken for "+" and "/", the padding optional.
/// Nullopt for any other character, or a length no encoder writes.
std::optional<std::string> decode_base64_loosely(std::string_view text);

}  // namespace quex
