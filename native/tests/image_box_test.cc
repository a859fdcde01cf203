// The box an image declares: raster headers with their Exif orientation, SVG root lengths, and
// the command that reads it from the first bytes of a document's image.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "image_box.hh"
#include "image_bytes.hh"
#include "read_asset.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::be16;
using testing::be32;
using testing::le16;
using testing::le32;
using testing::png;
using testing::TempDir;

// Builds small JPEG, PNG and SVG inputs in memory and checks the box that image_box finds in them,
// then repeats the check through read_image_box on files beside a document. The case tables pass
// through expect_boxes, which tries the whole input and then each shorter beginning of it. A case
// without a box therefore also demands that no beginning of it yields one. The command tests
// separate two outcomes: a readable file with no box succeeds with an empty result, while a
// refused path is an error.
std::string segment(char marker, const std::string& body) {
  // The length counts its own two bytes but not the marker: a body of 14 bytes is written as 16.
  return std::string("\xFF", 1) + marker + be16(body.size() + 2) + body;
}

// An Exif block whose first directory holds `entries` (12 bytes each), little- or big-endian.
std::string exif(bool big, const std::string& entries, uint32_t count, uint32_t ifd = 8) {
  // The default offset of 8 is the size of the TIFF header itself, so the directory's count
  // follows directly. Another `ifd` changes only the claimed offset; the count and entries stay
  // where they are.
  const std::string tiff =
      big ? std::string("MM\0*", 4) + be32(ifd) + be16(count) : std::string("II*\0", 4) + le32(ifd) + le16(count);
  // Directory offsets count from the byte-order mark, not from the six bytes of the Exif prefix.
  return std::string("Exif\0\0", 6) + tiff + entries;
}
std::string orientation_entry(bool big, uint32_t value) {
  // Tag, type 3 (a 16-bit number), a count of one, then the value. The value fills the first two
  // bytes of a four-byte field in both byte orders, so the padding comes after it either way.
  return big ? be16(0x0112) + be16(3) + be32(1) + be16(value) + be16(0)
             : le16(0x0112) + le16(3) + le32(1) + le16(value) + le16(0);
}

// A JPEG: start, the given segments, then a baseline frame header of w × h.
std::string jpeg(uint32_t w, uint32_t h, const std::string& segments = "") {
  // The frame stores height before width. Three components are declared but only the first is
  // written, so a reader must take the size without needing the rest of the frame.
  return std::string("\xFF\xD8", 2) + segments +
         segment('\xC0', '\x08' + be16(h) + be16(w) + std::string("\x03\x01\x22\0", 4));
}

std::string svg(const std::string& attributes, const std::string& prolog = "") {
  return prolog + "<svg xmlns='http://www.w3.org/2000/svg' " + attributes + "><rect width='1' height='1'/></svg>";
}

// An empty `box` means that the bytes must yield no box at all.
struct Case {
  const char* name;
  std::string bytes;
  std::optional<ImageBox> box;
};

void expect_box(const std::optional<ImageBox>& got, const std::optional<ImageBox>& want) {
  // Checked first because the comparisons below dereference both sides; after it, an empty `got`
  // means both are empty.
  ASSERT_EQ(got.has_value(), want.has_value());
  if (!got) return;
  // Unit conversions go through floating point, as in 2.54cm to 96 pixels, so the sides are
  // compared with a tolerance.
  EXPECT_NEAR(got->width, want->width, 1e-6);
  EXPECT_NEAR(got->height, want->height, 1e-6);
  EXPECT_EQ(got->ratio_only, want->ratio_only);
}

// Each case gives its box; every beginning of its bytes (a file cut short) gives that box or
// none, never another one, and is read within its bounds (the sanitizer build checks).
void expect_boxes(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    expect_box(image_box(c->bytes), c->box);
    // Starts from no bytes and stops one short of the whole, which has been checked above.
    for (size_t n = 0; n < c->bytes.size(); ++n) {
      // A copy of exactly n bytes, so that a read past them is a read past the allocation.
      const std::vector<char> copy(c->bytes.begin(), c->bytes.begin() + static_cast<std::ptrdiff_t>(n));
      const std::optional<ImageBox> cut = image_box(std::string_view(copy.data(), n));
      if (cut) expect_box(cut, c->box);
    }
  }
}

// Orientations 6 and 8 swap the sides, so 640 × 480 becomes 480 × 640; 3 and the undefined 9 do
// not. Damaged Exif data costs only the orientation and the frame's size still counts, but a
// segment length below 2 breaks the walk through the segments, so the valid 9 × 9 frame after it
// is not used.
TEST(ImageBox, RasterSizesTurnedByTheirExifOrientation) {
  const std::string app0 = segment('\xE0', std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  const Case cases[] = {
      {"png", png(800, 400), ImageBox{800, 400}},
      {"jpeg without Exif", jpeg(640, 480, app0), ImageBox{640, 480}},
      {"jpeg turned a quarter (6)", jpeg(640, 480, segment('\xE1', exif(false, orientation_entry(false, 6), 1))),
       ImageBox{480, 640}},
      {"jpeg turned, big-endian Exif (8)",
       jpeg(640, 480, app0 + segment('\xE1', exif(true, orientation_entry(true, 8), 1))), ImageBox{480, 640}},
      {"jpeg upside down (3) keeps its sides",
       jpeg(640, 480, segment('\xE1', exif(false, orientation_entry(false, 3), 1))), ImageBox{640, 480}},
      {"an unknown orientation (9) keeps its sides",
       jpeg(640, 480, segment('\xE1', exif(false, orientation_entry(false, 9), 1))), ImageBox{640, 480}},
      {"directory past the block's end", jpeg(640, 480, segment('\xE1', exif(false, "", 1, 0xFFFFFFF0))),
       ImageBox{640, 480}},
      {"more entries claimed than written",
       jpeg(640, 480, segment('\xE1', exif(false, orientation_entry(false, 1), 65535))), ImageBox{640, 480}},
      {"Exif cut inside its header", jpeg(640, 480, segment('\xE1', std::string("Exif\0\0II*", 9))),
       ImageBox{640, 480}},
      {"png of zero width", png(0, 400), std::nullopt},
      {"png past belief", png(0xFFFFFFFF, 1), std::nullopt},
      {"png cut short", png(800, 400).substr(0, 20), std::nullopt},
      {"jpeg whose segment claims a length under its own",
       std::string("\xFF\xD8\xFF\xE1\0\0", 6) + jpeg(9, 9).substr(2), std::nullopt},
      {"empty", "", std::nullopt},
  };
  expect_boxes(std::begin(cases), std::end(cases));
}

// An inch is 96 pixels, so 72pt, 25.4mm and 2.54cm all give 96. A missing side follows the
// viewBox: height 30 with a 60 by 10 box gives width 30 × 60 / 10 = 180. Without a usable viewBox
// it falls back to 300 wide or 150 high. Percentages count as missing, but em units, negative and
// malformed lengths give no box.
TEST(ImageBox, SvgRootLengthsAndViewBox) {
  const Case cases[] = {
      {"width and height", svg("width='120' height='60'"), ImageBox{120, 60}},
      {"absolute units", svg("width='1in' height=\"72pt\""), ImageBox{96, 96}},
      {"units and spaces", svg("width=' 25.4MM ' height='2.54cm'"), ImageBox{96, 96}},
      {"width with a viewBox", svg("width='100px' viewBox='0 0 200 50'"), ImageBox{100, 25}},
      {"height with a viewBox, commas", svg("height='30' viewBox='0,0,60,10'"), ImageBox{180, 30}},
      {"a viewBox alone gives the shape", svg("viewBox='-5 -5 400 300'"), ImageBox{400, 300, true}},
      {"percentages say nothing", svg("width='100%' height='50%' viewBox='0 0 4 3'"), ImageBox{4, 3, true}},
      {"nothing said: the default size", svg(""), ImageBox{300, 150}},
      {"height alone: the default width", svg("height='2in'"), ImageBox{300, 192}},
      {"after a declaration, comment and doctype",
       svg("width='10' height='20'",
           "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- <svg width='1' height='1'> -->\n<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'x'>\n"),
       ImageBox{10, 20}},
      {"a prefixed root", "<s:svg xmlns:s='http://www.w3.org/2000/svg' width='7' height='8'/>", ImageBox{7, 8}},
      {"a viewBox of zero width is no shape", svg("viewBox='0 0 0 10'"), ImageBox{300, 150}},
      {"a viewBox of three numbers is no shape", svg("width='50' viewBox='0 0 10'"), ImageBox{50, 150}},
      {"font-relative units are not guessed", svg("width='10em' height='5em'"), std::nullopt},
      {"a negative length", svg("width='-10' height='5'"), std::nullopt},
      {"a length past belief", svg("width='1e300' height='5'"), std::nullopt},
      {"not a number", svg("width='wide' height='5'"), std::nullopt},
      {"another root element", "<html><svg width='1' height='1'/></html>", std::nullopt},
      {"a start tag cut short", "<svg width='10' height='2", std::nullopt},
      {"a comment never closed", "<!-- <svg width='10' height='20'/>", std::nullopt},
      {"plain text", "width='10' height='20'", std::nullopt},
  };
  // The shortened inputs matter most here: a tag cut after "width='12" of "width='120'" must give
  // nothing, not a width of 12.
  expect_boxes(std::begin(cases), std::end(cases));
}

class ReadImageBox : public ::testing::Test {
 protected:
  // References in the tests resolve against docs/, the folder of this document.
  void SetUp() override { md = dir.write("docs/a.md", "# doc"); }
  TempDir dir;
  std::string md;
};

TEST_F(ReadImageBox, ReadsTheFirstBytesAndFurtherOnlyWhenTheSizeLiesThere) {
  dir.write("docs/wide.png", png(800, 400) + std::string(200'000, '\0'));
  // Metadata longer than the first bytes read, before the frame header.
  std::string segments;
  // One segment's two-byte length allows at most 65,533 bytes of body, so several are chained to
  // put about 180,000 bytes before the frame.
  for (int i = 0; i < 3; ++i) segments += segment('\xE2', std::string(60'000, 'm'));
  dir.write("docs/late.jpg", jpeg(321, 123, segments));
  dir.write("docs/shape.svg", svg("viewBox='0 0 2 1'"));
  dir.write("docs/notes.txt", std::string(100'000, 'x'));
  dir.write("docs/long-prolog.svg", svg("width='12' height='34'", "<!--" + std::string(100'000, '-') + "-->"));
  // Not markup from its start: not read on for a root further in (nor drawn as an SVG).
  dir.write("docs/junk.svg", std::string(100'000, 'x') + svg("width='5' height='5'"));
  const std::pair<const char*, std::optional<ImageBox>> cases[] = {
      {"wide.png", ImageBox{800, 400}}, {"late.jpg", ImageBox{321, 123}},      {"shape.svg", ImageBox{2, 1, true}},
      {"notes.txt", std::nullopt},      {"long-prolog.svg", ImageBox{12, 34}}, {"junk.svg", std::nullopt},
  };
  for (const auto& [name, want] : cases) {
    SCOPED_TRACE(name);
    const Result<AssetBox> got = read_image_box(md, name);
    // Finding no box is not a failure: notes.txt and junk.svg must also succeed here.
    ASSERT_TRUE(got.ok()) << got.error();
    ASSERT_EQ(got.value().box.has_value(), want.has_value());
    if (!want) {
      EXPECT_EQ(to_json(got.value()), Json(nullptr));
      continue;
    }
    // These sizes are whole numbers with no unit conversion, so they are compared exactly.
    EXPECT_EQ(got.value().box->width, want->width);
    EXPECT_EQ(got.value().box->height, want->height);
    EXPECT_EQ(to_json(got.value())["ratio_only"], want->ratio_only);
  }
}

TEST_F(ReadImageBox, RefusesWhatReadAssetRefuses) {
  dir.write("secret.png", png(1, 1));
  // A folder with an image's name gets the same error as a file that does not exist.
  dir.mkdir("docs/folder.png");
  EXPECT_EQ(read_image_box(md, "../secret.png").error(), "资源不在当前文档目录范围内");
  EXPECT_EQ(read_image_box(md, "../../../../../../../../../../../../x.png").error(), "非法路径(路径穿越被阻止)");
  EXPECT_EQ(read_image_box(md, "gone.png").error(), "资源不存在: gone.png");
  EXPECT_EQ(read_image_box(md, "folder.png").error(), "资源不存在: folder.png");
  // The same reference passes once the third argument names the folder above docs/ as the root, so
  // the first refusal was about the root and not the file.
  EXPECT_TRUE(read_image_box(md, "../secret.png", dir.path()).ok());
}

}  // namespace
}  // namespace quex
