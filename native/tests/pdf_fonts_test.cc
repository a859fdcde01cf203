// Cutting embedded fonts down to the glyphs shown: a page looks the same before and after.
#include <gtest/gtest.h>
#include <hb.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include "pdf_finish.hh"
#include "pdf_fonts.hh"
#include "test_support.hh"

namespace quex {
namespace {

using QOH = QPDFObjectHandle;

// The test needs this font installed. If it is missing, read_all gives an empty string and the
// size check in the test fails with this path.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The glyph ids of `text` in the font, as two-byte hex codes for a Tj operand.
std::string hex_glyphs(hb_font_t* font, const std::u32string& text) {
  // std::hex stays set for the whole stream, but the width falls back to 0 after each number, so
  // it is set again for every glyph. Glyph 75 comes out as "004b".
  std::ostringstream out;
  out << '<' << std::hex;
  for (char32_t c : text) {
    hb_codepoint_t g = 0;
    // Looks up one glyph per character without shaping, so no ligatures are formed; a character
    // the font lacks fails the test here.
    EXPECT_TRUE(hb_font_get_nominal_glyph(font, c, &g));
    out.width(4);
    out.fill('0');
    out << g;
  }
  out << '>';
  return out.str();
}

// A one-page PDF embedding the whole font as a CID font with the identity map, as the print
// engine writes it: one line shown from the page itself, one from a form XObject.
void write_whole_font_pdf(const std::string& path, const std::string& font_bytes, const std::string& page_text,
                          const std::string& form_text) {
  QPDF pdf;
  pdf.emptyPDF();
  QOH file = QOH::newStream(&pdf, font_bytes);
  // /Length1 is the size of the font program before compression. font_length also finds the font's
  // stream by this key.
  file.getDict().replaceKey("/Length1", QOH::newInteger(static_cast<long long>(font_bytes.size())));
  QOH descriptor = pdf.makeIndirectObject(
      QOH::parse("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232]"
                 " /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 >>"));
  descriptor.replaceKey("/FontFile2", file);
  // Identity-H makes each two-byte code a CID, and the identity CIDToGIDMap makes the CID a glyph
  // id. That is why the output of hex_glyphs can be shown as it is, and why cutting the font must
  // leave glyph ids unchanged.
  QOH cid = pdf.makeIndirectObject(
      QOH::parse("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDToGIDMap /Identity /DW 640"
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>"));
  cid.replaceKey("/FontDescriptor", descriptor);
  QOH type0 = pdf.makeIndirectObject(
      QOH::parse("<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H >>"));
  type0.replaceKey("/DescendantFonts", QOH::newArray({cid}));

  // The form shows glyphs the page's own content does not, and names the font /G in its own
  // resources where the page says /F. A subset made from the page's content alone would lose the
  // digits, for instance.
  QOH form = QOH::newStream(&pdf, "BT /G 20 Tf 10 15 Td " + form_text + " Tj ET");
  form.getDict().replaceKey("/Type", QOH::newName("/XObject"));
  form.getDict().replaceKey("/Subtype", QOH::newName("/Form"));
  form.getDict().replaceKey("/BBox", QOH::parse("[0 0 400 120]"));
  QOH form_fonts = QOH::newDictionary();
  form_fonts.replaceKey("/G", type0);
  form.getDict().replaceKey("/Resources", QOH::newDictionary({{"/Font", form_fonts}}));

  QOH page_fonts = QOH::newDictionary();
  page_fonts.replaceKey("/F", type0);
  QOH xobjects = QOH::newDictionary();
  xobjects.replaceKey("/X", form);
  QOH resources = QOH::newDictionary({{"/Font", page_fonts}, {"/XObject", xobjects}});
  QOH page = pdf.makeIndirectObject(QOH::newDictionary({
      {"/Type", QOH::newName("/Page")},
      {"/MediaBox", QOH::parse("[0 0 400 120]")},
      {"/Resources", resources},
      {"/Contents", QOH::newStream(&pdf, "q BT /F 28 Tf 10 70 Td " + page_text + " Tj ET Q q /X Do Q")},
  }));
  // False appends the page at the end instead of putting it first.
  QPDFPageDocumentHelper(pdf).addPage(page, false);
  QPDFWriter writer(pdf, path.c_str());
  writer.write();
}

// The page rendered by poppler, as raw pixels.
std::string rendered(const std::string& path) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
  EXPECT_TRUE(doc);
  if (!doc) return {};
  std::unique_ptr<poppler::page> page(doc->create_page(0));
  poppler::page_renderer renderer;
  const poppler::image img = renderer.render_page(page.get(), 96, 96);
  // Takes the row size from the image rather than from its width, as rows may be padded. The
  // pixels are copied because img is gone once this returns.
  return std::string(img.const_data(), static_cast<size_t>(img.bytes_per_row()) * img.height());
}

// Gives the size of the embedded font program with its stream filters undone, so that compression
// by the writer does not blur the comparison. It is -1 when no stream has /Length1.
long long font_length(const std::string& path) {
  QPDF pdf;
  pdf.processFile(path.c_str());
  for (QOH obj : pdf.getAllObjects())
    if (obj.isStream() && obj.getDict().hasKey("/Length1")) return obj.getStreamData(qpdf_dl_generalized)->getSize();
  return -1;
}

TEST(SubsetFonts, KeepsEveryGlyphShownAndDropsTheRest) {
  testing::TempDir dir;
  const std::string font_bytes = read_all(kFont);
  ASSERT_GT(font_bytes.size(), 100000u) << kFont;
  // Read-only mode lets the blob use the bytes of font_bytes without copying them, so that string
  // must stay alive and unchanged until the blob is destroyed.
  hb_blob_t* blob = hb_blob_create(font_bytes.data(), static_cast<unsigned>(font_bytes.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const std::string page_text = hex_glyphs(font, U"Hello, W\u00f6rld \u2192 \u03a9");
  const std::string form_text = hex_glyphs(font, U"Form 0123456789 \ufb01?");
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);

  const std::string whole = dir.path() + "/whole.pdf", cut = dir.path() + "/cut.pdf";
  write_whole_font_pdf(whole, font_bytes, page_text, form_text);
  {
    QPDF pdf;
    pdf.processFile(whole.c_str());
    // /F and /G are the same font object over one font program, so one program is cut, not two.
    ASSERT_EQ(subset_embedded_fonts(pdf), 1);
    QPDFWriter writer(pdf, cut.c_str());
    writer.write();
  }

  // The cut program must be under a twentieth of the whole one, as only a few dozen glyphs are
  // shown.
  EXPECT_LT(font_length(cut) * 20, font_length(whole)) << "the font program is cut down";
  const std::string before = rendered(whole), after = rendered(cut);
  ASSERT_FALSE(before.empty());
  // A blank white page is all 0xff bytes. Without this check, two blank renderings would pass the
  // comparison below.
  EXPECT_NE(before.find_first_not_of('\xff'), std::string::npos) << "the page shows something";
  EXPECT_EQ(before, after) << "every glyph shown is still drawn the same";
}

}  // namespace
}  // namespace quex

namespace quex {
namespace {

// A font dictionary named `name` over the font program `program` (a Type 0 font holds it in
// its CID font, as the print engine writes them).
QOH font_over(QPDF& pdf, QOH program, const std::string& name, bool type0) {
  // Every call makes its own font and descriptor, while the program is shared through the handle
  // passed in. Several fonts can thus stand over one program, which is what the tagging has to
  // notice.
  QOH descriptor = pdf.makeIndirectObject(QOH::newDictionary());
  descriptor.replaceKey("/FontName", QOH::newName(name));
  descriptor.replaceKey("/FontFile2", program);
  QOH font = pdf.makeIndirectObject(QOH::parse("<< /Type /Font >>"));
  font.replaceKey("/BaseFont", QOH::newName(name));
  // A simple TrueType font holds the descriptor itself; a Type 0 font reaches it through its
  // descendant CID font.
  if (!type0) {
    font.replaceKey("/Subtype", QOH::newName("/TrueType"));
    font.replaceKey("/FontDescriptor", descriptor);
    return font;
  }
  QOH cid = pdf.makeIndirectObject(QOH::parse("<< /Type /Font /Subtype /CIDFontType2 >>"));
  cid.replaceKey("/BaseFont", QOH::newName(name));
  cid.replaceKey("/FontDescriptor", descriptor);
  font.replaceKey("/Subtype", QOH::newName("/Type0"));
  font.replaceKey("/DescendantFonts", QOH::newArray({cid}));
  return font;
}

TEST(SubsetFonts, EachFontProgramGetsItsOwnTag) {
  QPDF pdf;
  pdf.emptyPDF();
  QOH one = pdf.makeIndirectObject(QOH::newStream(&pdf, "glyphs of one subset"));
  QOH two = pdf.makeIndirectObject(QOH::newStream(&pdf, "glyphs of another subset"));
  // Three fonts named alike over two programs, and a font that is no subset.
  const QOH fonts[] = {font_over(pdf, one, "/BAAAAA+DejaVuSans", true), font_over(pdf, two, "/BAAAAA+DejaVuSans", true),
                       font_over(pdf, one, "/BAAAAA+DejaVuSans", false), font_over(pdf, two, "/DejaVuSans", false)};
  // Counts programs, not fonts: three tagged fonts are renamed, but they stand over two programs.
  EXPECT_EQ(retag_subsets(pdf), 2);
  std::vector<std::string> names;
  for (QOH f : fonts) {
    const std::string name = f.getKey("/BaseFont").getName();
    names.push_back(name);
    // The dictionary that holds the descriptor: the descendant for a Type 0 font, otherwise the
    // font itself. The name must agree in all the places it is written, or a reader may see two
    // different fonts.
    QOH holder = f.getKey("/Subtype").isNameAndEquals("/Type0") ? f.getKey("/DescendantFonts").getArrayItem(0) : f;
    EXPECT_EQ(holder.getKey("/BaseFont").getName(), name) << "the CID font is named as its Type 0 font";
    EXPECT_EQ(holder.getKey("/FontDescriptor").getKey("/FontName").getName(), name);
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(names[0], names[2]) << "one program, one tag";
  // A name without a tag stays as it is, even though its program is also used by a font that gets
  // a new one.
  EXPECT_EQ(names[3], "/DejaVuSans");
  // A slash, six tag letters, a plus sign and the ten letters of the name make 18 characters, with
  // the plus at index 7 and the name from index 8.
  for (const std::string& n : {names[0], names[1]})
    EXPECT_TRUE(n.size() == 18 && n[7] == '+' && n.substr(8) == "DejaVuSans") << n;
  EXPECT_NE(names[0].substr(1, 6), "BAAAAA");
}

}  // namespace
}  // namespace quex
