// The printed PDF made whole: an outline of the headings, working links, page numbers, a text
// layer of the document's own characters and the document's title, author and language, added
// to what the web view's print engine wrote.
#pragma once

#include <string>
#include <vector>

#include "json_text.hh"
#include "pdf_glyphs.hh"
#include "pdf_marks.hh"
#include "pdf_unicode.hh"
#include "result.hh"
#include "text.hh"

namespace quex {

/// The document properties written into the PDF.
struct PdfInfo {
  std::string title;
  std::string author;
  std::string lang;  // the document's language tag, when known
};

/// What finishing did, for the page to report and the tests to check.
struct PdfFinished {
  int pages = 0;
  int bookmarks = 0;
  int links = 0;
};

/// The marks of a `print_pdf` request: a list of objects with text members `text`, `before`,
/// `id`, `href`, an integer `level` (0–6) and a non-negative integer `at` (all optional but
/// `text`). Anything else is an error.
Result<std::vector<PdfMark>> marks_from_json(const Json& list);

/// Reads the PDF at `printed`, gives its text layer the document's own characters (from `text`,
/// the document's visible text: see `rewrite_text_maps`), finds the marks on its pages, and writes it to `out` (as `write_output`
/// does: a link there is replaced, not followed) with the outline (headings by level), link
/// annotations (web and mail addresses, and "#id" targets within the document), "n / N" at the
/// foot of every page, cut fonts each under its own subset tag, and `info`. The outline panel
/// opens with the file.
Result<PdfFinished> finish_pdf(const std::string& printed, const std::string& out, const PdfInfo& info,
                               const std::vector<PdfMark>& marks, const std::u32string& text = {});

}  // namespace quex
