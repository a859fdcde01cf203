// Standard base64 (A–Z a–z 0–9 + /, "=" padding, no line breaks).
#pragma once

#include <string>
#include <string_view>

namespace quex {

/// Appends the base64 encoding of `bytes` to `out`.
void append_base64(std::string& out, std::string_view bytes);

}  // namespace quex
