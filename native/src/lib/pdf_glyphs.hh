// The printed text of a PDF, read with poppler, glyph by glyph with its box on the page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf_marks.hh"
#include "result.hh"

namespace quex {

/// The glyphs of the PDF at `path` in reading order: lines top to bottom, each in the order it
/// was written (a right-to-left line from its right end), a space after every word.
Result<std::vector<PdfGlyph>> read_pdf_glyphs(const std::string& path);

/// The same for a PDF held in memory.
Result<std::vector<PdfGlyph>> read_pdf_glyphs_from(std::string_view bytes);

/// Puts one line's glyphs, given left to right as drawn, into the order they were written:
/// runs of right-to-left letters turned round (and their brackets mirrored back), a line with
/// more right-to-left letters than others read from its right end.
std::vector<PdfGlyph> logical_order(const std::vector<PdfGlyph>& drawn);

}  // namespace quex
