// The text layer of printed PDFs: ToUnicode maps read, put right from the document's own
// characters and written back; right-to-left lines put back in the order they were written.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pdf_glyphs.hh"
#include "pdf_shaping.hh"
#include "pdf_unicode.hh"

#include <qpdf/QPDFObjectHandle.hh>

namespace quex {
namespace {

using QOH = QPDFObjectHandle;

// A map as the print engine writes one: single entries and a range, with two-byte codes.
const char* const kPrinted =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "1 begincodespacerange\n<0000> <ffff>\nendcodespacerange\n"
    "3 beginbfchar\n<0003> <0020>\n<00A1> <FB01>\n<0123> <2F00>\nendbfchar\n"
    "1 beginbfrange\n<0044> <0046> <0061>\nendbfrange\n"
    "2 beginbfchar\n<1487> <FE91>\n<1500> <FEF7>\nendbfchar\nendcmap\n";

TEST(PdfUnicode, ReadsEntriesAndRangesAndWritesThemBack) {
  const TextMap map = parse_text_map(kPrinted);
  EXPECT_EQ(map.code_bytes, 2);
  const std::map<unsigned, std::u32string> expected{{0x03, U" "},        {0xA1, U"\uFB01"},  {0x123, U"\u2F00"},
                                                    {0x44, U"a"},        {0x45, U"b"},       {0x46, U"c"},
                                                    {0x1487, U"\uFE91"}, {0x1500, U"\uFEF7"}};
  EXPECT_EQ(map.codes, expected);
  // Text beyond one UTF-16 unit survives the round trip: several letters, a supplementary ideograph.
  TextMap wide{1, {{0x21, U"ffi"}, {0x22, U"\U00020000"}}};
  const TextMap again = parse_text_map(write_text_map(wide));
  EXPECT_EQ(again.code_bytes, 1);
  EXPECT_EQ(again.codes, wide.codes);
}

TEST(PdfUnicode, PrintedFormsBecomeTheDocumentsCharacters) {
  const CharSet used{U'一', U'页', U'f', U'i', U'ب', U'\uFB01', U'²'};
  const struct {
    char32_t printed;
    std::u32string real;
  } cases[] = {
      {U'\u2F00', U"一"},      // Kangxi radical one
      {U'\u2EDA', U"页"},      // radical-supplement form of 页
      {U'\uFB03', U"ffi"},     // a ligature the document does not hold
      {U'\uFB01', U"\uFB01"},  // a ligature the document does hold stays
      {U'\uFE91', U"ب"},       // Arabic initial form
      {U'\uFEFB', U"لا"},      // lam-alef ligature
      {U'²', U"²"},            // ordinary text is never folded
      {U'\uFF21', U"\uFF21"},  // nor full-width letters
      {U'a', U"a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(real_text(c.printed, used), c.real) << std::hex << static_cast<unsigned>(c.printed);
}

TEST(PdfUnicode, RewritesEveryFontsMapOnce) {
  QPDF pdf;
  pdf.emptyPDF();
  QOH map = pdf.makeIndirectObject(QOH::newStream(&pdf, kPrinted));
  QOH plain = pdf.makeIndirectObject(
      QOH::newStream(&pdf, std::string(kPrinted).replace(std::string(kPrinted).find("<FB01>"), 6, "<0066>")));
  for (QOH m : {map, map, plain}) {
    QOH font = pdf.makeIndirectObject(QOH::parse("<< /Type /Font /Subtype /Type3 >>"));
    font.replaceKey("/ToUnicode", m);
  }
  EXPECT_EQ(rewrite_text_maps(pdf, {U'a'}), 2);  // the shared map once; the other has a radical
  const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
  const TextMap fixed = parse_text_map(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
  EXPECT_EQ(fixed.codes.at(0xA1), U"fi");
  EXPECT_EQ(fixed.codes.at(0x123), U"一");
  EXPECT_EQ(fixed.codes.at(0x1487), U"ب");
  // A right-to-left ligature's letters as readers read a drawn line: right to left.
  EXPECT_EQ(fixed.codes.at(0x1500), U"\u0623\u0644");
  EXPECT_EQ(fixed.codes.at(0x45), U"b");
  EXPECT_EQ(rewrite_text_maps(pdf, {U'a'}), 0) << "a map already right is left alone";
}

std::string dejavu() {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The glyph shaped from `text`, by its letters.
unsigned glyph_of(const std::map<unsigned, std::u32string>& texts, const std::u32string& text) {
  for (const auto& [glyph, t] : texts)
    if (t == text) return glyph;
  return 0;
}

TEST(PdfUnicode, ShapingTellsWhatLigaturesAndFormsStandFor) {
  const std::string font = dejavu();
  ASSERT_GT(font.size(), 100000u);
  const std::map<unsigned, std::u32string> texts = glyph_texts(font, U"an office file, لا شيء");
  for (const std::u32string& t : {std::u32string(U"ffi"), std::u32string(U"fi"), std::u32string(U"لا"),
                                  std::u32string(U"ش"), std::u32string(U"a")})
    EXPECT_NE(glyph_of(texts, t), 0u) << "a glyph stands for " << t.size() << " characters";
  EXPECT_EQ(glyph_of(texts, U"f"), 0u) << "no lone f: it is always part of a ligature here";
  EXPECT_TRUE(glyph_texts("not a font", U"text").empty());

  // A CID font over it whose map lacks the ligatures and names an Arabic form by its
  // presentation form: the map takes the letters shaped from the document's text.
  QPDF pdf;
  pdf.emptyPDF();
  QOH program = QOH::newStream(&pdf, font);
  QOH cid = pdf.makeIndirectObject(QOH::parse("<< /Type /Font /Subtype /CIDFontType2 /CIDToGIDMap /Identity >>"));
  cid.replaceKey("/FontDescriptor", QOH::newDictionary({{"/FontFile2", program}}));
  QOH type0 = pdf.makeIndirectObject(QOH::parse("<< /Type /Font /Subtype /Type0 >>"));
  type0.replaceKey("/DescendantFonts", QOH::newArray({cid}));
  const unsigned shin = glyph_of(texts, U"ش"), a = glyph_of(texts, U"a");
  TextMap printed{2, {{shin, U"\uFEB7"}, {a, U"a"}}};
  type0.replaceKey("/ToUnicode", QOH::newStream(&pdf, write_text_map(printed)));
  const std::u32string text = U"an office file, لا شيء";
  ASSERT_EQ(rewrite_text_maps(pdf, CharSet(text.begin(), text.end()), text), 1);
  const std::shared_ptr<Buffer> data = type0.getKey("/ToUnicode").getStreamData(qpdf_dl_generalized);
  const TextMap fixed = parse_text_map(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
  EXPECT_EQ(fixed.codes.at(glyph_of(texts, U"ffi")), U"ffi");
  EXPECT_EQ(fixed.codes.at(glyph_of(texts, U"fi")), U"fi");
  EXPECT_EQ(fixed.codes.at(glyph_of(texts, U"لا")), U"\u0627\u0644") << "right-to-left letters as drawn";
  EXPECT_EQ(fixed.codes.at(shin), U"ش");
  EXPECT_EQ(fixed.codes.at(a), U"a");
}

// Glyphs of one line left to right, one 6-point cell each.
std::vector<PdfGlyph> drawn(const std::u32string& text) {
  std::vector<PdfGlyph> glyphs;
  for (size_t i = 0; i < text.size(); ++i) glyphs.push_back({text[i], {0, 6.0 * i, 0, 6.0 * (i + 1), 10}});
  return glyphs;
}

std::u32string codes(const std::vector<PdfGlyph>& glyphs) {
  std::u32string s;
  for (const PdfGlyph& g : glyphs) s.push_back(g.code);
  return s;
}

TEST(PdfUnicode, RightToLeftLinesComeBackInWritingOrder) {
  const struct {
    std::u32string drawn, written;
  } cases[] = {
      {U"abc def", U"abc def"},
      {U"טסקט והז", U"זהו טקסט"},              // Hebrew words as drawn, left to right
      {U"טסקט 9.3 רושיק", U"קישור 9.3 טקסט"},  // a number keeps its own order
      {U"ةرقف (ab) لك", U"كل (ab) فقرة"},      // Latin inside Arabic
      {U"(סקט)", U"(טקס)"},                    // brackets are drawn mirrored in a right-to-left run
  };
  for (const auto& c : cases) {
    const std::vector<PdfGlyph> written = logical_order(drawn(c.drawn));
    EXPECT_EQ(codes(written), c.written);
    ASSERT_EQ(written.size(), c.drawn.size());
  }
  // Each glyph keeps its own box: the first written letter of a right-to-left line is drawn rightmost.
  EXPECT_EQ(logical_order(drawn(U"טסקט")).front().box.left, 18);
}

}  // namespace
}  // namespace quex
