// Finding headings, links and targets in the glyph stream of a printed PDF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf_marks.hh"

namespace quex {
namespace {

// Every glyph is a 6 × 10 cell: column c of a line at `top` spans x 6c..6c+6, y top..top+10.
constexpr double kCell = 6, kHeight = 10;

// One printed line. Its text must not be empty, since glyphs_of takes the box of the line's last
// glyph for the space it adds.
struct Line {
  int page;
  double top;
  std::u32string text;
};

// A printed text as poppler gives it: the glyphs of each line, then a space.
std::vector<PdfGlyph> glyphs_of(const std::vector<Line>& lines) {
  std::vector<PdfGlyph> glyphs;
  for (const Line& l : lines) {
    for (size_t c = 0; c < l.text.size(); ++c)
      glyphs.push_back({l.text[c], {l.page, kCell * c, l.top, kCell * (c + 1), l.top + kHeight}});
    // The added space shares the last glyph's box, so a mark that runs on to the next line does
    // not get a wider box. "Hello World" over a break still ends at column 9 of the first line.
    glyphs.push_back({U' ', glyphs.back().box});
  }
  return glyphs;
}

// The columns [from, to) of the line at `top` on `page`.
struct Span {
  int page;
  double top;
  int from, to;
};

// Gives columns instead of points, so a failure message can be held against the text in the case.
std::string describe(const std::vector<PageBox>& boxes) {
  std::string s;
  for (const PageBox& b : boxes)
    s += "{p" + std::to_string(b.page) + " top " + std::to_string(b.top) + " cols " + std::to_string(b.left / kCell) +
         ".." + std::to_string(b.right / kCell) + "} ";
  return s.empty() ? "unplaced" : s;
}

// Exact comparison of doubles works here because cell edges and line tops are small whole numbers.
// It also demands that the boxes come in reading order and join whole cells with no margin.
bool same(const std::vector<PageBox>& got, const std::vector<Span>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    const Span& w = want[i];
    const PageBox& g = got[i];
    if (g.page != w.page || g.top != w.top || g.bottom != w.top + kHeight || g.left != kCell * w.from ||
        g.right != kCell * w.to)
      return false;
  }
  return true;
}

// An at of -1 means the place is unknown, while 0 is the very start of the text. The places in the
// cases count characters without white space: in "Intro Notes Middle End" they are 0, 5, 10 and
// 16.
PdfMark mark(std::string text, std::string before = "", long at = -1) {
  PdfMark m;
  m.text = std::move(text);
  m.before = std::move(before);
  m.at = at;
  return m;
}

// One printed text with the marks to look for, in document order. The list in want runs parallel
// to marks, and a mark may want several spans, one for each line it covers.
struct Case {
  const char* name;
  std::vector<Line> lines;
  std::vector<PdfMark> marks;
  std::vector<std::vector<Span>> want;  // per mark; empty: unplaced
};

// Marks are placed one after another, so each case checks a whole sequence: what an earlier mark
// finds, or fails to find, affects where the next is looked for.
TEST(PlaceMarks, FindsEachMarkOnItsLines) {
  // Columns count glyphs, not letters. In "The ﬁle Name" the ligature is one cell, so "FILE  name"
  // covers columns 4 to 12. The long footnote is placed by its start alone, "Footnote one of the",
  // columns 0 to 19. In the drift case the printed list numbers push "two" from place 3 to 7 and
  // "three" from 6 to 12, so "one", given as 11, is sought further on and found in the second
  // line, at 17.
  const Case cases[] = {
      {"context tells repeated texts apart",
       {{0, 100, U"Text 1 see 1 and 1 more"}, {0, 700, U"1 Note"}},
       {mark("1", "see"), mark("1", "and 1 more")},
       {{{0, 100, 11, 12}}, {{0, 700, 0, 1}}}},
      {"the context may reach back over the previous mark",
       {{0, 100, U"Intro one two one"}},
       {mark("Intro"), mark("one", "Intro one two")},
       {{{0, 100, 0, 5}}, {{0, 100, 14, 17}}}},
      {"ligature glyph, letter case and inner white space fold",
       {{0, 100, U"The \uFB01le Name"}},
       {mark("FILE  name")},
       {{{0, 100, 4, 12}}}},
      {"a mark over a line break gets one box per line",
       {{0, 100, U"say hello"}, {0, 120, U"world now"}},
       {mark("Hello  World")},
       {{{0, 100, 4, 9}, {0, 120, 0, 5}}}},
      {"a mark over a page break, same height on both pages",
       {{0, 40, U"A long heading"}, {1, 40, U"continues here"}},
       {mark("heading continues")},
       {{{0, 40, 7, 14}, {1, 40, 0, 9}}}},
      {"an unfound mark, or one behind the previous, does not stop later ones",
       {{0, 100, U"alpha beta gamma"}},
       {mark("beta"), mark("nowhere"), mark("alpha"), mark("gamma")},
       {{{0, 100, 6, 10}}, {}, {}, {{0, 100, 11, 16}}}},
      {"an element and its first child start together, the outer one first",
       {{0, 100, U"x Intro text"}, {0, 120, U"Intro again"}},
       {mark("Intro text", "x"), mark("Intro", "x"), mark("again", "x Intro text Intro")},
       {{{0, 100, 2, 12}}, {{0, 100, 2, 7}}, {{0, 120, 6, 11}}}},
      {"nested at the very start, with nothing before",
       {{0, 100, U"Intro text"}, {0, 120, U"Intro again"}},
       {mark("Intro text"), mark("Intro")},
       {{{0, 100, 0, 10}}, {{0, 100, 0, 5}}}},
      {"repeated siblings do not share a place",
       {{0, 100, U"Notes"}, {0, 120, U"Notes"}},
       {mark("Notes"), mark("Notes", "Notes")},
       {{{0, 100, 0, 5}}, {{0, 120, 0, 5}}}},
      {"a long text with a glyph the print lacks is found by its start",
       {{0, 100, U"Footnote one of the chapter. 2. Footnote two"}},
       {mark("Footnote one of the chapter. \u21A9 Footnote two")},
       {{{0, 100, 0, 19}}}},
      {"marks that know their place are found near it, not where a misprinted one leads",
       {{0, 100, U"Intro N0tes Middle End"}, {0, 120, U"Notes"}},
       {mark("Intro", "", 0), mark("Notes", "", 5), mark("Middle", "", 10), mark("End", "", 16)},
       {{{0, 100, 0, 5}}, {{0, 120, 0, 5}}, {{0, 100, 12, 18}}, {{0, 100, 19, 22}}}},
      {"a mark far beyond where it is looked for is still found, and the later ones near it",
       {{0, 100, U"Intro Next After"}},
       {mark("Intro", "", 0), mark("Next", "", 20000), mark("After", "", 20004)},
       {{{0, 100, 0, 5}}, {{0, 100, 6, 10}}, {{0, 100, 11, 16}}}},
      {"of repeated texts the one nearest the place wins, the drift so far counted",
       {{0, 100, U"1. one 2. two 3. three"}, {0, 120, U"one two three"}},
       {mark("two", "", 3), mark("three", "", 6), mark("one", "", 11)},
       {{{0, 100, 10, 13}}, {{0, 100, 17, 22}}, {{0, 120, 0, 3}}}},
      {"an empty or blank mark is unplaced",
       {{0, 100, U"some text"}},
       {mark(""), mark(" \t"), mark("text")},
       {{}, {}, {{0, 100, 5, 9}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<MarkPlace> places = place_marks(glyphs_of(c.lines), c.marks);
    // There is one place for each mark, found or not, in the same order. The loop below indexes
    // both lists by m, so a different size has to end the test here.
    ASSERT_EQ(places.size(), c.marks.size());
    for (size_t m = 0; m < places.size(); ++m) {
      // An unfound mark must say so through found() and also have no boxes; the two are checked
      // apart so that they cannot disagree.
      EXPECT_EQ(places[m].found(), !c.want[m].empty()) << "mark " << m;
      EXPECT_TRUE(same(places[m].lines, c.want[m])) << "mark " << m << ": " << describe(places[m].lines);
    }
  }
}

}  // namespace
}  // namespace quex
