// Finding the document's headings, link texts and link targets on the pages of a printed PDF.
#pragma once

#include <string>
#include <vector>

namespace quex {

/// A box on a page, in points from the page's top-left corner.
struct PageBox {
  int page = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
};

/// One glyph of the printed text, in reading order.
struct PdfGlyph {
  char32_t code = 0;
  PageBox box;
};

/// Something of the document to find on the pages: a heading (level 1–6, for the outline), a
/// link (href) or a link target (id), or several at once. `before` is the visible text just
/// ahead of it, which tells apart repeated texts such as footnote numbers. `at`, when known, is
/// where the mark starts in the document's visible text, counted in characters other than
/// white space: the printed text is about as long, so it tells where to look.
struct PdfMark {
  std::string text;
  std::string before;
  std::string id;
  std::string href;
  int level = 0;
  long at = -1;
};

/// Where a mark was found: one box per line its text covers; none when it was not found.
struct MarkPlace {
  std::vector<PageBox> lines;
  bool found() const { return !lines.empty(); }
};

/// Finds each mark, comparing texts without white space and without letter case or
/// compatibility forms (ligatures). A mark with a known place in the text is looked for near it
/// (shifted by how far the marks found so far were from theirs), the occurrence nearest to it
/// winning, so a mark found in the wrong place cannot lead the later ones astray; one without is
/// looked for after the one before it. A mark whose context is not found is looked for by its
/// own text, a long one then by its first 16 characters; one not found at all is left unplaced.
std::vector<MarkPlace> place_marks(const std::vector<PdfGlyph>& glyphs, const std::vector<PdfMark>& marks);

}  // namespace quex
