// What the glyphs of a font stand for in a text, found the way the print engine found the
// glyphs: by shaping the text with the font.
#pragma once

#include <map>
#include <string>

namespace quex {

/// Shapes `text` with the TrueType font `program` (runs of one script each, in their own
/// direction) and returns, for each glyph shaped, the text it was shaped from most often: a
/// ligature its letters, a contextual form its letter. Nothing when the font cannot be read.
std::map<unsigned, std::u32string> glyph_texts(const std::string& program, const std::u32string& text);

}  // namespace quex
