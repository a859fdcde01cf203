// Choosing a document's character encoding and decoding it to UTF-8.
#pragma once

#include <string>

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

}  // namespace quex
