// The text layer of a printed PDF: what each glyph code of each font stands for.
#pragma once

#include <map>
#include <set>
#include <string>

#include <qpdf/QPDF.hh>

namespace quex {

/// A font's ToUnicode map: glyph code → the text it stands for; `code_bytes` is the width of a
/// code (1 for simple and Type 3 fonts, 2 for CID fonts).
struct TextMap {
  int code_bytes = 2;
  std::map<unsigned, std::u32string> codes;
};

/// The characters of a document's text.
using CharSet = std::set<char32_t>;

/// Reads the bfchar and bfrange entries of a CMap program; codes of other widths are skipped.
TextMap parse_text_map(const std::string& cmap);

/// Writes `map` as a CMap program readers take as a ToUnicode map.
std::string write_text_map(const TextMap& map);

/// What a printed character stands for in a document whose text holds the characters `used`:
/// a ligature, a presentation form or a radical that the document does not itself hold
/// becomes the letters or ideograph it was drawn for; anything else stays as it is.
std::u32string real_text(char32_t printed, const CharSet& used);

/// Rewrites every font's ToUnicode map so that copying and searching give the document's own
/// characters (`used`) instead of the forms the glyphs were found under. A glyph of an embedded
/// TrueType font whose entry is missing or not the document's own text takes the text the
/// glyph is shaped from in `text` (the document's visible text), others `real_text`.
/// Returns how many maps changed.
int rewrite_text_maps(QPDF& pdf, const CharSet& used, const std::u32string& text = {});

}  // namespace quex
