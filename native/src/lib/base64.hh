// Standard base64 (A–Z a–z 0–9 + /, "=" padding, no line breaks).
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

}  // namespace quex
