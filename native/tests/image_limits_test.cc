// Images too big to decode safely: sizes read from headers, SVG counted, bytes bounded.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "file_io.hh"
#include "image_limits.hh"
#include "read_asset.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::TempDir;

std::string be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }
std::string le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string le24(uint32_t v) { return le16(v & 0xFFFF) + static_cast<char>(v >> 16); }
std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// The first bytes of each format, as far as its size, with a little after it.
std::string png(uint32_t w, uint32_t h) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5);
}
// An APP0 segment and fill bytes before the frame header, as cameras write them.
std::string jpeg(uint32_t w, uint32_t h, char frame = '\xC0') {
  return std::string("\xFF\xD8\xFF\xE0", 4) + be16(16) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) + "\xFF\xFF" +
         "\xFF" + frame + be16(17) + '\x08' + be16(h) + be16(w) + std::string("\x03\x01\x22\0", 4);
}
// A global colour table of two entries, a comment extension, then the first frame.
std::string gif(uint32_t w, uint32_t h, uint32_t frame_w = 1, uint32_t frame_h = 1) {
  return "GIF89a" + le16(w) + le16(h) + std::string("\x80\0\0", 3) + std::string(6, '\0') + "\x21\xFE\x02hi" +
         std::string(1, '\0') + "\x2C" + le16(0) + le16(0) + le16(frame_w) + le16(frame_h) + std::string(1, '\0');
}
std::string webp(const char* chunk, const std::string& header) {
  return "RIFF" + le32(100) + "WEBP" + chunk + le32(80) + header + std::string(8, '\0');
}
std::string vp8(uint32_t w, uint32_t h) { return webp("VP8 ", std::string("\0\0\0\x9d\x01\x2a", 6) + le16(w) + le16(h)); }
std::string vp8l(uint32_t w, uint32_t h) { return webp("VP8L", "\x2f" + le32((w - 1) | (h - 1) << 14)); }
std::string vp8x(uint32_t w, uint32_t h) { return webp("VP8X", le32(0) + le24(w - 1) + le24(h - 1)); }
std::string bmp(uint32_t w, int32_t h) {
  return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(w) + le32(static_cast<uint32_t>(h)) + std::string(8, '\0');
}

TEST(ImageLimits, SizeFromEachHeader) {
  const struct {
    const char* name;
    std::string bytes;
    std::optional<ImageSize> size;
  } cases[] = {
      {"png", png(640, 480), ImageSize{640, 480}},
      {"jpeg baseline", jpeg(4000, 3000), ImageSize{4000, 3000}},
      {"jpeg progressive", jpeg(65535, 2, '\xC2'), ImageSize{65535, 2}},
      {"gif", gif(300, 200), ImageSize{300, 200}},
      {"gif whose first frame outgrows its screen", gif(1, 1, 20000, 9000), ImageSize{20000, 9000}},
      {"webp lossy", vp8(1920, 1080), ImageSize{1920, 1080}},
      {"webp lossless", vp8l(16384, 3), ImageSize{16384, 3}},
      {"webp extended", vp8x(100000, 50000), ImageSize{100000, 50000}},
      {"bmp", bmp(800, 600), ImageSize{800, 600}},
      {"bmp stored top-down", bmp(800, -600), ImageSize{800, 600}},
      {"png cut inside its header", png(640, 480).substr(0, 20), std::nullopt},
      {"jpeg cut before its frame", jpeg(4000, 3000).substr(0, 24), std::nullopt},
      {"webp cut inside its header", vp8x(9, 9).substr(0, 26), std::nullopt},
      {"gif cut after its screen", gif(300, 200).substr(0, 10), ImageSize{300, 200}},
      {"jpeg whose scan comes before any frame", std::string("\xFF\xD8\xFF\xDA\0\x02", 6) + jpeg(9, 9), std::nullopt},
      {"not an image", "<svg xmlns='http://www.w3.org/2000/svg'/>", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ImageSize> got = raster_size(c.bytes);
    ASSERT_EQ(got.has_value(), c.size.has_value());
    if (got) {
      EXPECT_EQ((std::pair{got->width, got->height}), (std::pair{c.size->width, c.size->height}));
    }
  }
}

std::string svg(const std::string& body) { return "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"; }

// Ten levels of ten references to the level below: 10^10 elements drawn from 100 written.
std::string use_bomb(int levels, int fan, const std::string& href = "href", const std::string& hash = "#") {
  std::string body = "<defs><rect id='l0' width='1' height='1'/>";
  for (int l = 1; l < levels; ++l) {
    body += "<g id='l" + std::to_string(l) + "'>";
    for (int i = 0; i < fan; ++i) body += "<use " + href + "='" + hash + "l" + std::to_string(l - 1) + "'/>";
    body += "</g>";
  }
  return svg(body + "</defs><use href='#l" + std::to_string(levels - 1) + "'/>");
}

std::string rects(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) body += "<rect width='1' height='1'/>";
  return svg(body);
}

TEST(ImageLimits, SvgElementsDrawn) {
  constexpr uint64_t kMax = 1000;
  const struct {
    const char* name;
    std::string text;
    SvgVerdict verdict;
  } cases[] = {
      {"a plain drawing", svg("<rect width='9' height='9'/><text>a &lt; b</text>"), SvgVerdict::fine},
      {"elements up to the limit", rects(kMax - 1), SvgVerdict::fine},  // with the root
      {"elements past the limit", rects(kMax), SvgVerdict::too_many_elements},
      {"references within the limit", use_bomb(3, 10), SvgVerdict::fine},
      {"nested references", use_bomb(10, 10), SvgVerdict::too_many_elements},
      {"nested references by xlink:href", use_bomb(10, 10, "xlink:href"), SvgVerdict::too_many_elements},
      {"nested references spelled with character references", use_bomb(10, 10, "href", "&#35;"),
       SvgVerdict::too_many_elements},
      {"references by a filter image", svg("<g id='a'>" + rects(600) + "</g><filter><feImage href='#a'/></filter>"),
       SvgVerdict::too_many_elements},
      {"a reference forward", svg("<use href='#late'/><g id='late'><rect/></g>"), SvgVerdict::fine},
      {"a reference to itself", svg("<g id='a'><use href='#a'/></g>"), SvgVerdict::circular},
      {"a reference round two elements", svg("<g id='a'><use href=' #b '/></g><g id='b'><use href='#a'/></g>"),
       SvgVerdict::circular},
      {"references elsewhere draw nothing here", svg("<use href='other.svg#a'/><use href='#missing'/>"), SvgVerdict::fine},
      {"markup inside a comment or CDATA", svg("<!-- <!ENTITY x 'y'> <use href='#q'/> -->") + "<![CDATA[<!ENTITY]]>",
       SvgVerdict::fine},
      {"a DOCTYPE naming its DTD", "<?xml version='1.0'?><!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'x[.dtd'>" + svg(""),
       SvgVerdict::fine},
      {"a DOCTYPE with an internal subset", "<!DOCTYPE svg [ <!ENTITY a 'b'> ]>" + svg("&a;"),
       SvgVerdict::declares_entities},
      {"an entity declaration alone", "<!ENTITY a 'b'>" + svg(""), SvgVerdict::declares_entities},
  };
  for (const auto& c : cases) EXPECT_EQ(check_svg(c.text, kMax), c.verdict) << c.name;
}

TEST(ImageLimits, DeepNestingDoesNotExhaustTheStack) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "<g>";
  EXPECT_EQ(check_svg(svg(text), 1000000), SvgVerdict::fine);
}

TEST(ImageLimits, ReadStopsAtTheBound) {
  TempDir dir;
  const std::string file = dir.write("f", std::string(100, 'x'));
  EXPECT_EQ(read_regular_file(file, 100).bytes.size(), 100u);
  EXPECT_EQ(read_regular_file(file, 99).error, EFBIG);
  // A file of the system's that says it is empty and then gives more: the bound still holds.
  const FileRead grows = read_regular_file("/proc/self/status", 16);
  EXPECT_EQ(grows.meta.st_size, 0);
  EXPECT_EQ(grows.error, EFBIG);
  EXPECT_TRUE(grows.bytes.empty());
}

// Through the command: each refusal names the reference, and images within the bounds pass.
TEST(ImageLimits, ReadAssetRefusesWhatIsTooBig) {
  TempDir dir;
  const std::string md = dir.write("a.md", "# doc");
  // Sparse: a size past the byte bound with no data written.
  const int fd = open(dir.at("huge.png").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t{600} << 20), 0);
  close(fd);
  const struct {
    const char* name;
    std::string bytes;  // none: the file is there already
    std::string error;  // "" when the image is read
  } cases[] = {
      {"huge.png", {}, "图片文件过大: huge.png"},
      {"wide.png", png(20000, 5001), "图片尺寸过大: wide.png"},
      {"fits.png", png(10000, 10000), ""},
      {"wide.jpg", jpeg(65535, 1600), "图片尺寸过大: wide.jpg"},
      {"fits.jpg", jpeg(12000, 8000), ""},
      {"wide.gif", gif(1, 1, 65535, 65535), "图片尺寸过大: wide.gif"},
      {"fits.gif", gif(4000, 4000), ""},
      {"wide.webp", vp8x(16384, 16384), "图片尺寸过大: wide.webp"},
      {"fits.webp", vp8(16383, 6000), ""},
      {"wide.bmp", bmp(100000, -1001), "图片尺寸过大: wide.bmp"},
      {"png named otherwise.bin", png(20000, 20000), "图片尺寸过大: png named otherwise.bin"},
      {"cut.png", png(20000, 20000).substr(0, 19), ""},
      {"bomb.svg", use_bomb(10, 10), "SVG 图片过于复杂: bomb.svg"},
      {"entities.svg", "<!DOCTYPE svg [<!ENTITY a 'b'>]>" + svg("&a;"), "SVG 图片过于复杂: entities.svg"},
      {"drawing.svg", use_bomb(3, 10), ""},
      {"svg as text.txt", use_bomb(10, 10), ""},  // not drawn as SVG under another type
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) dir.write(c.name, c.bytes);
    auto r = read_asset(md, c.name);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << r.error();
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace quex
