// The print engine has no header or footer of its own: the numbers are a content stream added
// to each page, in Helvetica (a standard font every reader has, so nothing is embedded).
#include "pdf_page_numbers.hh"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstdio>

namespace quex {
namespace {

using QOH = QPDFObjectHandle;

constexpr double kFontSize = 9;
// Where the text's baseline sits above the page's lower edge: inside the bottom margin.
constexpr double kBaseline = 20;

// Helvetica's advance widths (per 1000 units) of the characters a page number uses.
double text_width(const std::string& text) {
  double units = 0;
  for (char c : text) units += (c >= '0' && c <= '9') ? 556 : 278;  // digits; space and slash
  return units * kFontSize / 1000;
}

QOH helvetica() {
  return QOH::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
}

std::string number_stream(const std::string& font, const std::string& text, double x, double y) {
  char place[64];
  std::snprintf(place, sizeof place, "%.2f %.2f Td", x, y);
  return "q BT 0.35 0.38 0.42 rg /" + font + " " + std::to_string(static_cast<int>(kFontSize)) + " Tf " + place + " (" +
         text + ") Tj ET Q\n";
}

}  // namespace

std::string page_number_text(int page, int pages) { return std::to_string(page) + " / " + std::to_string(pages); }

int number_pages(QPDF& pdf) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  QOH font = pdf.makeIndirectObject(helvetica());
  const int count = static_cast<int>(pages.size());
  for (int p = 0; p < count; ++p) {
    QPDFPageObjectHelper& page = pages[p];
    // The page's own resources, made its own (they may be shared or inherited).
    QOH resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
      resources = QOH::newDictionary();
      page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QOH fonts = resources.getKey("/Font");
    if (!fonts.isDictionary()) {
      fonts = QOH::newDictionary();
      resources.replaceKey("/Font", fonts);
    } else if (fonts.isIndirect()) {
      fonts = fonts.shallowCopy();
      resources.replaceKey("/Font", fonts);
    }
    int suffix = 0;
    const std::string name = resources.getUniqueResourceName("/QxPageNo", suffix).substr(1);
    fonts.replaceKey("/" + name, font);
    QOH box = page.getMediaBox();
    const double left = box.getArrayItem(0).getNumericValue(), right = box.getArrayItem(2).getNumericValue();
    const double bottom = box.getArrayItem(1).getNumericValue();
    const std::string text = page_number_text(p + 1, count);
    // Whatever state the page's own content leaves (a transformation, a colour) is undone first.
    page.addPageContents(QOH::newStream(&pdf, "q\n"), true);
    page.addPageContents(QOH::newStream(&pdf, "Q\n" + number_stream(name, text, (left + right - text_width(text)) / 2,
                                                                    bottom + kBaseline)),
                         false);
  }
  return count;
}

}  // namespace quex
