// Marks are matched on a folded copy of the printed text: white space dropped, each glyph
// case-folded and decomposed (NFKC), every folded unit keeping the glyph it came from.
#include "pdf_marks.hh"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace quex {
namespace {

// How far past the previous mark a mark is looked for: far enough for many pages of text
// without a heading or link, near enough that a missing mark costs little.
constexpr size_t kSearchWindow = 400000;
// How far either side of where a mark of known place should be it is looked for.
constexpr long kNearby = 2000;
// How much of a long text is enough to find where it starts.
constexpr size_t kShortestPrefix = 16;

const icu::Normalizer2* folder() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFKCCasefoldInstance(status);
  return U_SUCCESS(status) ? n : nullptr;
}

// Appends the folded form of one code point (none for white space and invisible controls).
void fold_into(char32_t c, std::u32string& out) {
  if (u_isUWhiteSpace(static_cast<UChar32>(c)) || c == 0xAD || c == 0x200B || c == 0xFEFF) return;
  const icu::Normalizer2* n = folder();
  if (!n) {
    out.push_back(c);
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString folded = n->normalize(icu::UnicodeString(static_cast<UChar32>(c)), status);
  if (U_FAILURE(status)) {
    out.push_back(c);
    return;
  }
  for (int32_t i = 0; i < folded.length();) {
    const UChar32 f = folded.char32At(i);
    if (!u_isUWhiteSpace(f)) out.push_back(static_cast<char32_t>(f));
    i += U16_LENGTH(f);
  }
}

std::u32string fold_utf8(const std::string& text) {
  std::u32string out;
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
  for (int32_t i = 0; i < s.length();) {
    const UChar32 c = s.char32At(i);
    fold_into(static_cast<char32_t>(c), out);
    i += U16_LENGTH(c);
  }
  return out;
}

// Joins the boxes of consecutive glyphs into one box per line (a new line where the page
// changes or a glyph starts left of the previous one on another baseline).
std::vector<PageBox> line_boxes(const std::vector<const PageBox*>& boxes) {
  std::vector<PageBox> lines;
  for (const PageBox* b : boxes) {
    if (!lines.empty()) {
      PageBox& l = lines.back();
      const bool same_line = b->page == l.page && b->top < l.bottom && b->bottom > l.top;
      if (same_line) {
        l.left = std::min(l.left, b->left);
        l.right = std::max(l.right, b->right);
        l.top = std::min(l.top, b->top);
        l.bottom = std::max(l.bottom, b->bottom);
        continue;
      }
    }
    lines.push_back(*b);
  }
  return lines;
}

}  // namespace

namespace {

// Where the search for one mark looks in the folded text, and the spot it aims at.
struct Span {
  size_t from = 0, to = 0, aim = 0;
};

// The occurrence of `needle` in `span` nearest its aim whose start (plus `lead`) is not before
// `floor`; npos when there is none.
size_t nearest(const std::u32string& text, const std::u32string& needle, const Span& span, size_t lead, size_t floor) {
  if (needle.empty() || span.to <= span.from) return std::u32string::npos;
  const std::u32string_view view(text.data(), std::min(text.size(), span.to));
  size_t best = std::u32string::npos;
  for (size_t at = view.find(needle, span.from); at != std::u32string::npos; at = view.find(needle, at + 1)) {
    if (at + lead < floor) continue;
    const size_t start = at + lead;
    const auto distance = [&](size_t p) { return p > span.aim ? p - span.aim : span.aim - p; };
    if (best == std::u32string::npos || distance(start) < distance(best)) best = start;
    if (start > span.aim) break;  // later ones are farther
  }
  return best;
}

// A mark in `span`: by its context and own text, by its own text, or by the start of a long
// one (which may print with a glyph the PDF's text lacks). Sets `length` to what was matched.
size_t find_mark(const std::u32string& text, const std::u32string& own, const std::u32string& before, const Span& span,
                 size_t floor, size_t& length) {
  length = own.size();
  size_t start = before.empty() ? std::u32string::npos : nearest(text, before + own, span, before.size(), floor);
  if (start == std::u32string::npos) start = nearest(text, own, span, 0, floor);
  if (start == std::u32string::npos && own.size() > kShortestPrefix) {
    length = kShortestPrefix;
    start = nearest(text, own.substr(0, length), span, 0, floor);
  }
  return start;
}

}  // namespace

std::vector<MarkPlace> place_marks(const std::vector<PdfGlyph>& glyphs, const std::vector<PdfMark>& marks) {
  std::u32string text;
  std::vector<size_t> origin;  // folded unit → glyph
  for (size_t g = 0; g < glyphs.size(); ++g) {
    const size_t before = text.size();
    fold_into(glyphs[g].code, text);
    origin.insert(origin.end(), text.size() - before, g);
  }

  std::vector<MarkPlace> places(marks.size());
  size_t cursor = 0;
  // The last placed mark: where it starts and the folded text before it; how many were placed.
  size_t last_start = 0, placed = 0;
  std::u32string last_before;
  // How far the printed text runs ahead of the document's (list numbers and the like), as
  // measured at the last mark found that knew its place; and that place.
  long drift = 0, last_at = 0;
  for (size_t m = 0; m < marks.size(); ++m) {
    const std::u32string own = fold_utf8(marks[m].text);
    if (own.empty()) continue;
    const std::u32string before = fold_utf8(marks[m].before);
    const size_t pre = before.size();
    Span span;
    size_t floor = 0;
    if (marks[m].at >= 0) {
      // Far from the last mark found, the printed text may have drifted further.
      const long reach = kNearby + std::abs(marks[m].at - last_at) / 4;
      const long aim = std::max(0L, marks[m].at + drift);
      span = {static_cast<size_t>(std::max(0L, aim - reach - static_cast<long>(pre))),
              static_cast<size_t>(aim + reach) + own.size(), static_cast<size_t>(aim)};
    } else {
      // An element and its first child start at the same place, after the same text (nothing
      // before them only at the document's start, where the first mark was placed).
      const bool together = placed > 0 && before == last_before && (!before.empty() || placed == 1);
      floor = together ? last_start : cursor;
      // The context may reach back over the previous mark; its own text may not.
      span = {floor >= pre ? floor - pre : 0, floor + kSearchWindow + own.size(), floor};
    }
    size_t length = own.size();
    size_t start = find_mark(text, own, before, span, floor, length);
    // Text the page holds but does not print (a long folded part) can put a mark farther
    // from its place than it is looked for: then the nearest anywhere is taken.
    if (start == std::u32string::npos && marks[m].at >= 0)
      start = find_mark(text, own, before, {0, text.size(), span.aim}, floor, length);
    if (start == std::u32string::npos) continue;
    std::vector<const PageBox*> boxes;
    for (size_t i = start; i < start + length; ++i)
      if (boxes.empty() || boxes.back() != &glyphs[origin[i]].box) boxes.push_back(&glyphs[origin[i]].box);
    places[m].lines = line_boxes(boxes);
    // The next mark may lie inside this one (a link in a heading), never before it.
    cursor = start + 1;
    last_start = start;
    last_before = before;
    ++placed;
    if (marks[m].at >= 0) {
      drift = static_cast<long>(start) - marks[m].at;
      last_at = marks[m].at;
    }
  }
  return places;
}

}  // namespace quex
