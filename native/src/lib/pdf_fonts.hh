// Printed PDFs carry their TrueType fonts whole; only the glyphs the pages use are kept.
#pragma once

// Only the std::shared_ptr interface of qpdf is used.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>

namespace quex {

/// Cuts every embedded TrueType font of a CID font down to the glyphs the pages show with it,
/// keeping glyph numbers so the pages stay as they are. When the pages cannot be read with
/// certainty, or a font cannot be cut, fonts stay whole. Returns how many fonts were cut.
int subset_embedded_fonts(QPDF& pdf);

}  // namespace quex
