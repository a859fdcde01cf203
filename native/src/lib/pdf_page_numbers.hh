// "n / N" at the foot of every page of a PDF.
#pragma once

#include <string>

#include <qpdf/QPDF.hh>

namespace quex {

/// The text of page `page` of `pages` (both from 1), as it is drawn.
std::string page_number_text(int page, int pages);

/// Draws each page's number and the page count, centred in the bottom margin in a standard
/// font, over whatever the page shows. Returns how many pages were numbered.
int number_pages(QPDF& pdf);

}  // namespace quex
