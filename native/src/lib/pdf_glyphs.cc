// poppler gives the words of a line left to right with their letters as drawn; ICU's inverse
// bidirectional algorithm turns right-to-left lines back into the order they were written.
#include "pdf_glyphs.hh"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace quex {
namespace {

// Lets the `unique_ptr` in `logical_order` close the ICU object on its early returns as well as at
// the end.
struct BidiDeleter {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};

// Strong letters only: digits, spaces and punctuation give false, so they never tip the direction
// of a line.
bool right_to_left(char32_t c) {
  const UCharDirection d = u_charDirection(static_cast<UChar32>(c));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

// The glyphs of one word, one per code point; a surrogate pair shares its first unit's box.
void append_word(const poppler::text_box& word, int page, std::vector<PdfGlyph>& out) {
  const poppler::ustring text = word.text();
  const std::vector<char> utf8 = text.to_utf8();
  const icu::UnicodeString s =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // `unit` indexes poppler's UTF-16 text in step with `i`, moving two for a surrogate pair. The
  // clamp below keeps it inside the word if the two lengths differ; an empty word never enters the
  // loop.
  size_t unit = 0;
  for (int32_t i = 0; i < s.length(); ++unit) {
    const UChar32 c = s.char32At(i);
    const poppler::rectf r = word.char_bbox(std::min(unit, text.size() - 1));
    out.push_back({static_cast<char32_t>(c), {page, r.left(), r.top(), r.right(), r.bottom()}});
    i += U16_LENGTH(c);
    if (U16_LENGTH(c) == 2) ++unit;
  }
}

// Asymmetric: the vertical middle of `b` must fall strictly inside `a`. With a line from 100 to
// 112, a word from 106 to 114 (middle 110) joins it, and one from 112 to 124 (middle 118) does
// not.
bool same_line(const poppler::rectf& a, const poppler::rectf& b) {
  const double middle = (b.top() + b.bottom()) / 2;
  return middle > a.top() && middle < a.bottom();
}

void read_page(poppler::page& page, int number, std::vector<PdfGlyph>& glyphs) {
  std::vector<PdfGlyph> line;
  poppler::rectf line_box;
  const auto flush = [&] {
    const std::vector<PdfGlyph> ordered = logical_order(line);
    glyphs.insert(glyphs.end(), ordered.begin(), ordered.end());
    line.clear();
  };
  for (const poppler::text_box& word : page.text_list()) {
    if (!line.empty() && !same_line(line_box, word.bbox())) flush();
    // The box stays that of the line's first word, so a run of slightly shifted words cannot drag
    // the line downwards.
    if (line.empty()) line_box = word.bbox();
    append_word(word, number, line);
    // The space has no box of its own and borrows that of the glyph before it.
    if (!line.empty()) line.push_back({U' ', line.back().box});
  }
  // The last line has no following word to flush it.
  flush();
}

std::vector<PdfGlyph> read_document(poppler::document& doc) {
  std::vector<PdfGlyph> glyphs;
  for (int p = 0; p < doc.pages(); ++p) {
    std::unique_ptr<poppler::page> page(doc.create_page(p));
    // A page that cannot be created is skipped, but the later ones keep their own index, counted
    // from 0.
    if (page) read_page(*page, p, glyphs);
  }
  return glyphs;
}

}  // namespace

std::vector<PdfGlyph> logical_order(const std::vector<PdfGlyph>& drawn) {
  size_t rtl = 0, ltr = 0;
  for (const PdfGlyph& g : drawn) {
    if (right_to_left(g.code)) ++rtl;
    else if (u_charDirection(static_cast<UChar32>(g.code)) == U_LEFT_TO_RIGHT) ++ltr;
  }
  // Without right-to-left letters, drawn order is already written order.
  if (rtl == 0) return drawn;
  // One UTF-16 unit per glyph is enough for the algorithm: a supplementary character stands in
  // as a letter of its direction.
  std::u16string units;
  for (const PdfGlyph& g : drawn)
    units.push_back(g.code > 0xFFFF ? (right_to_left(g.code) ? u'\u05D0' : u'a') : static_cast<char16_t>(g.code));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, BidiDeleter> bidi(ubidi_open());
  ubidi_setInverse(bidi.get(), true);
  // A tie reads from the left: the line turns only when right-to-left letters outnumber the
  // others.
  const UBiDiLevel level = rtl > ltr ? UBIDI_RTL : UBIDI_LTR;
  ubidi_setPara(bidi.get(), units.data(), static_cast<int32_t>(units.size()), level, nullptr, &status);
  if (U_FAILURE(status)) return drawn;
  std::vector<int32_t> map(units.size());
  // `map[k]` is the drawn index of the k-th written glyph: three Hebrew letters alone give 2, 1,
  // 0.
  ubidi_getVisualMap(bidi.get(), map.data(), &status);
  if (U_FAILURE(status)) return drawn;
  std::vector<PdfGlyph> written;
  written.reserve(drawn.size());
  for (int32_t source : map) {
    if (source < 0 || static_cast<size_t>(source) >= drawn.size()) continue;
    // A copy, so only the code may change; the box stays where the glyph was drawn.
    PdfGlyph g = drawn[source];
    // A bracket drawn in a right-to-left run shows its mirror image.
    if (ubidi_getLevelAt(bidi.get(), source) & 1)
      g.code = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(g.code)));
    written.push_back(g);
  }
  return written;
}

Result<std::vector<PdfGlyph>> read_pdf_glyphs(const std::string& path) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
  if (!doc) return Failure{"cannot read the printed PDF: " + path};
  return read_document(*doc);
}

Result<std::vector<PdfGlyph>> read_pdf_glyphs_from(std::string_view bytes) {
  // The document reads from `bytes` and ends with this call, while the returned glyphs hold their
  // own values.
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) return Failure{"cannot read the printed PDF"};
  return read_document(*doc);
}

}  // namespace quex
