// Image bytes for the core tests: integers in either byte order and the start of a PNG.
#pragma once

#include <cstdint>
#include <string>

namespace quex::testing {

inline std::string be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline std::string be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }
inline std::string le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string le24(uint32_t v) { return le16(v & 0xFFFF) + static_cast<char>(v >> 16); }
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

/// A PNG's signature and header chunk declaring w × h, as far as a reader of its size needs.
inline std::string png(uint32_t w, uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5);
}

}  // namespace quex::testing
