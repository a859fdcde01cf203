// Finishing a printed PDF: outline, links and properties, read back with qpdf.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json_text.hh"
#include "pdf_finish.hh"
#include "test_support.hh"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace quex {
namespace {

using testing::TempDir;
using QOH = QPDFObjectHandle;

// A4 in points. Cairo measures y down from the page's top and PDF up from its bottom, so a
// baseline drawn at 80 lies at 842 - 80 = 762 in the file.
constexpr double kPageWidth = 595, kPageHeight = 842;

struct Drawn {
  int page;
  double baseline;  // from the page's top, as cairo draws
  const char* text;
};

// What the print engine would have written: plain text lines on A4 pages.
const Drawn kPrinted[] = {
    {0, 80, "Introduction"},
    {0, 120, "Some words before the background."},
    {0, 160, "Background"},
    {0, 200, "Please visit example site or mail us today."},
    {0, 240, "Never run this or open file here."},
    {1, 80, "Details"},
    {1, 300, "The target paragraph is here."},
    {2, 80, "Appendix"},
    {2, 120, "Sources"},
    {2, 400, "Go back to target now."},
};

// Returns void because ASSERT_EQ needs that; a failure there leaves only this function, not the
// test that called it.
void print_pdf(const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageWidth, kPageHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  int page = 0;
  for (const Drawn& d : kPrinted) {
    // Ends pages until d.page is the current one, so kPrinted must be sorted by page; an entry for
    // an earlier page would land on the current one.
    for (; page < d.page; ++page) cairo_show_page(cr);
    cairo_move_to(cr, 72, d.baseline);
    cairo_show_text(cr, d.text);
  }
  // The loop ends a page only when a later one starts, so the last page is ended here.
  cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing writes the rest of the file, so the status read next covers write errors too. It
  // must be read before the surface is destroyed.
  cairo_surface_finish(surface);
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  // Cairo and fontconfig keep the toy font's set-up for good; the leak checker would report it.
  cairo_debug_reset_static_data();
  // Comes after cairo's reset, which lets go of the fontconfig objects cairo still holds;
  // fontconfig expects them released before it shuts down.
  FcFini();
}

// Level 0 stands for a mark that is no heading and gets no bookmark; an empty href or id means the
// mark is no link or no target.
PdfMark mark(std::string text, int level, std::string href = "", std::string id = "") {
  PdfMark m;
  m.text = std::move(text);
  m.level = level;
  m.href = std::move(href);
  m.id = std::move(id);
  return m;
}

// Compares object and generation numbers, because two handles to one page are separate C++
// objects. A page that is not in the document gives -1, which shows up as "@-1" or "#-1" in the
// texts below.
int page_index(QPDF& pdf, QOH page) {
  const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  for (size_t i = 0; i < pages.size(); ++i)
    if (pages[i].getObjectHandle().getObjGen() == page.getObjGen()) return static_cast<int>(i);
  return -1;
}

// The outline as "title@page" with children in brackets.
std::string outline_text(QPDF& pdf, std::vector<QPDFOutlineObjectHelper> items) {
  std::string s;
  for (auto& item : items) {
    if (!s.empty()) s += ", ";
    s += item.getTitle() + "@" + std::to_string(page_index(pdf, item.getDestPage()));
    const auto kids = item.getKids();
    // Recurses for the children, so a nested entry reads "Introduction@0 [Background@0,
    // Details@1]" and one string comparison checks titles, pages and nesting together.
    if (!kids.empty()) s += " [" + outline_text(pdf, kids) + "]";
  }
  return s;
}

// A page's links as "uri" or "#page", in order.
std::vector<std::string> links_on(QPDF& pdf, QPDFPageObjectHelper page) {
  std::vector<std::string> out;
  for (auto& a : page.getAnnotations("/Link")) {
    QOH o = a.getObjectHandle();
    // A missing key reads as null, which is no array, so a link without /Dest falls through to its
    // URI action. Item 0 of a destination array is the page.
    if (o.getKey("/Dest").isArray())
      out.push_back("#" + std::to_string(page_index(pdf, o.getKey("/Dest").getArrayItem(0))));
    else out.push_back(o.getKey("/A").getKey("/URI").getStringValue());
  }
  return out;
}

TEST(FinishPdf, AddsOutlineLinksAndProperties) {
  TempDir dir;
  const std::string printed = dir.at("printed.pdf"), out = dir.at("out.pdf");
  print_pdf(printed);
  // The marks follow the order of the printed text. Each tests one rule: heading levels, allowed
  // and refused link schemes, a heading absent from the print, and a link to an id elsewhere in
  // the document.
  const std::vector<PdfMark> marks = {
      mark("Introduction", 1),
      mark("Background", 2),
      mark("example site", 0, "https://example.com/a?b=1"),
      mark("mail us", 0, "MAILTO:someone@example.com"),
      mark("run this", 0, "javascript:alert(1)"),
      mark("open file", 0, "file:///etc/passwd"),
      mark("Not printed", 1),
      mark("Details", 2),
      mark("The target paragraph is here.", 0, "", "tärget"),
      mark("Appendix", 1),
      mark("Sources", 3),
      // The fragment is percent-encoded, the id is not.
      mark("back to target", 0, "#t%C3%A4rget"),
  };
  const auto done = finish_pdf(printed, out, {"笔记 — Notes", "张三", "zh-CN"}, marks);
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_EQ(done.value().pages, 3);
  // Introduction, Background, Details, Appendix and Sources. "Not printed" has a level too, but
  // its text is nowhere on the pages, so it is left out without failing the whole run.
  EXPECT_EQ(done.value().bookmarks, 5);
  // The https, mailto and fragment links; the javascript and file ones get no annotation.
  EXPECT_EQ(done.value().links, 3);

  QPDF pdf;
  pdf.processFile(out.c_str());
  auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  ASSERT_EQ(pages.size(), 3u);
  QPDFOutlineDocumentHelper outline(pdf);
  // Nesting follows levels, not pages: Details sits under Introduction although it is on the next
  // page. Sources, at level 3, goes straight under the level 1 Appendix, with no entry made up for
  // the skipped level.
  EXPECT_EQ(outline_text(pdf, outline.getTopLevelOutlines()),
            "Introduction@0 [Background@0, Details@1], Appendix@2 [Sources@2]");
  EXPECT_EQ(pdf.getRoot().getKey("/PageMode").getName(), "/UseOutlines");

  // The first bookmark shows its heading's line: its top is just above the drawn baseline.
  QOH dest = outline.getTopLevelOutlines().front().getDest();
  ASSERT_TRUE(dest.isArray());
  // In a destination of the form [page /XYZ left top zoom], item 3 is the top. With the baseline
  // at 762, it must lie between 762 and 792.
  const double top = dest.getArrayItem(3).getNumericValue();
  EXPECT_GT(top, kPageHeight - 80);
  EXPECT_LT(top, kPageHeight - 80 + 30);

  // The scheme is matched without regard to case, and the address is written as given: "MAILTO:"
  // stays in capitals.
  EXPECT_EQ(links_on(pdf, pages[0]),
            (std::vector<std::string>{"https://example.com/a?b=1", "MAILTO:someone@example.com"}));
  EXPECT_TRUE(links_on(pdf, pages[1]).empty());
  // "#t%C3%A4rget" decodes to the id "tärget", whose paragraph is on the second page, index 1.
  EXPECT_EQ(links_on(pdf, pages[2]), std::vector<std::string>{"#1"});
  // The link's rectangle covers its line.
  QOH rect = pages[2].getAnnotations("/Link").front().getObjectHandle().getKey("/Rect");
  // A /Rect is left, bottom, right, top. The baseline is at 842 - 400 = 442, so the bottom must be
  // below 444 and the top above 447. The left edge lies beyond 72 because "Go " comes before the
  // linked words.
  const double baseline = kPageHeight - 400;
  EXPECT_LT(rect.getArrayItem(1).getNumericValue(), baseline + 2);
  EXPECT_GT(rect.getArrayItem(3).getNumericValue(), baseline + 5);
  EXPECT_GT(rect.getArrayItem(0).getNumericValue(), 72);

  // Title and author live in the trailer's /Info dictionary, the language in the document catalog.
  QOH info = pdf.getTrailer().getKey("/Info");
  EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "笔记 — Notes");
  EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "张三");
  EXPECT_EQ(pdf.getRoot().getKey("/Lang").getUTF8Value(), "zh-CN");
}

// Runs with empty properties and no marks: the page numbers do not depend on either.
TEST(FinishPdf, NumbersEveryPageAtItsFoot) {
  TempDir dir;
  const std::string printed = dir.at("printed.pdf"), out = dir.at("out.pdf");
  print_pdf(printed);
  ASSERT_TRUE(finish_pdf(printed, out, {}, {}).ok());
  const auto glyphs = read_pdf_glyphs(out);
  ASSERT_TRUE(glyphs.ok()) << glyphs.error();
  std::vector<std::u32string> feet(3);
  for (const PdfGlyph& g : glyphs.value()) {
    // Stops the test before a page number of 3 or more could index past the end of feet.
    ASSERT_LT(g.box.page, 3);
    // Glyph boxes are measured from the page's top, so the foot is whatever starts below 842 - 40
    // = 802. The lowest printed baseline is at 400, far above it.
    if (g.box.top > kPageHeight - 40) feet[g.box.page].push_back(g.code);
    else EXPECT_LT(g.box.bottom, kPageHeight - 40) << "the page's own text stays above the foot";
  }
  // The space at the end of each text is the one the glyph reader adds after a line, not part of
  // the printed number.
  EXPECT_EQ(feet, (std::vector<std::u32string>{U"1 / 3 ", U"2 / 3 ", U"3 / 3 "}));
}

// Covers a missing file, one that is not a PDF, an empty one and a folder. Each must give an error
// that names the input and leave no output file behind.
TEST(FinishPdf, UnreadableInputFailsWithAMessage) {
  TempDir dir;
  const std::string inputs[] = {dir.at("missing.pdf"), dir.write("text.pdf", "# not a PDF\n"),
                                dir.write("empty.pdf", ""), dir.mkdir("folder.pdf")};
  for (const std::string& in : inputs) {
    SCOPED_TRACE(in);
    const auto done = finish_pdf(in, dir.at("out.pdf"), {}, {mark("x", 1)});
    ASSERT_FALSE(done.ok());
    EXPECT_NE(done.error().find(in), std::string::npos) << done.error();
    EXPECT_FALSE(std::filesystem::exists(dir.at("out.pdf")));
  }
}

TEST(MarksFromJson, ReadsMembersAndRejectsBadShapes) {
  // The second entry shows that null counts as absent: its level reads as 0 and its href is
  // accepted.
  const auto good = marks_from_json(Json::parse(
      R"([{"text":"A","before":"b","id":"i","href":"#x","level":2},{"text":"B","level":null,"href":null}])"));
  ASSERT_TRUE(good.ok()) << good.error();
  ASSERT_EQ(good.value().size(), 2u);
  const PdfMark& a = good.value()[0];
  EXPECT_EQ(std::vector<std::string>({a.text, a.before, a.id, a.href}),
            std::vector<std::string>({"A", "b", "i", "#x"}));
  EXPECT_EQ(a.level, 2);
  EXPECT_EQ(good.value()[1].level, 0);
  // An empty list is valid and simply holds no marks.
  EXPECT_TRUE(marks_from_json(Json::array()).ok());

  // Wrong in turn: the outer shape (an object, a string), an entry that is no object, a text that
  // is missing or no string, other members of the wrong type, and levels that are out of range, a
  // string or a fraction.
  const char* bad[] = {
      R"({"text":"A"})",
      R"("A")",
      R"([5])",
      R"([{"level":1}])",
      R"([{"text":5}])",
      R"([{"text":"A","href":5}])",
      R"([{"text":"A","before":["x"]}])",
      R"([{"text":"A","level":7}])",
      R"([{"text":"A","level":-1}])",
      R"([{"text":"A","level":"2"}])",
      R"([{"text":"A","level":1.5}])",
  };
  for (const char* json : bad) {
    const auto r = marks_from_json(Json::parse(json));
    EXPECT_FALSE(r.ok()) << json;
    // The error may be read only on a failed result. Checking with EXPECT and this guard lets the
    // remaining inputs run after one is wrongly accepted.
    if (!r.ok()) {
      EXPECT_NE(r.error().find("a list of"), std::string::npos) << r.error();
    }
  }
}

}  // namespace
}  // namespace quex
