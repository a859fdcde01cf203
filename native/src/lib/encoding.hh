// Choosing a document's character encoding and decoding it to UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quex {

/// A decoded document: UTF-8 text without byte-order mark, and the encoding reported for it.
struct DecodedText {
  std::string text;
  std::string encoding;
};

/// Decodes a document's bytes: a byte-order mark decides (UTF-8, UTF-16LE, UTF-16BE); else
/// valid UTF-8 is taken as it is; else GB18030. Lossy: never fails. Takes the bytes by value so
/// that valid UTF-8 moves through without a copy.
DecodedText decode_document(std::string bytes);

/// UTF-16 bytes of one byte order as UTF-8, lossily (a byte-order mark kept as U+FEFF, an
/// odd last byte or a lone surrogate becoming U+FFFD).
std::string decode_utf16(std::string_view bytes, bool big_endian);

/// ISO-2022-JP bytes as UTF-8, lossily: its escape sequences switch character sets and are
/// themselves no text.
std::string decode_iso_2022_jp(std::string_view bytes);

/// How much of a document's start `looks_binary` judges.
inline constexpr size_t kSniffBytes = 8192;

/// True when the first 8 KiB look like binary data, not text: a NUL, or more than a tenth control
/// characters other than tab, LF, FF, CR and ESC. After a UTF-16 mark the 16-bit units are judged,
/// so UTF-16 text with a mark passes; without one its NUL bytes count, as the decoder reads it as
/// UTF-8.
bool looks_binary(std::string_view bytes);

}  // namespace quex
