// Printed PDFs carry their TrueType fonts whole; only the glyphs the pages use are kept.
#pragma once

#include <qpdf/QPDF.hh>

#include <string>

namespace quex {

/// The font program behind a Type 0 font over a TrueType CID font with the identity map (its
/// codes are glyph ids), or an uninitialized handle.
QPDFObjectHandle truetype_program(QPDFObjectHandle font);

/// Cuts every embedded TrueType font of a CID font down to the glyphs the pages show with it,
/// keeping glyph numbers so the pages stay as they are. When the pages cannot be read with
/// certainty, or a font cannot be cut, fonts stay whole. Returns how many fonts were cut.
int subset_embedded_fonts(QPDF& pdf);

/// A subset tag: six capital letters, made from `seed`.
std::string subset_tag(size_t seed);

/// Gives each embedded subset font (a name such as "BAAAAA+DejaVuSans") a tag of its own: fonts
/// that embed one font program keep one tag, different programs never share one. Returns how
/// many font programs were tagged.
int retag_subsets(QPDF& pdf);

}  // namespace quex
