// Images too big to decode safely: sizes read from headers, SVG counted, bytes bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "base64.hh"
#include "file_io.hh"
#include "image_bytes.hh"
#include "image_limits.hh"
#include "image_refusal.hh"
#include "read_asset.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::be16;
using testing::be32;
using testing::le16;
using testing::le24;
using testing::le32;
using testing::png;
using testing::TempDir;

// The first bytes of each format, as far as its size, with a little after it (a PNG's come from
// `png`).

// An APP0 segment and fill bytes before the frame header, as cameras write them.
std::string jpeg(uint32_t w, uint32_t h, char frame = '\xC0') {
  // The APP0 length of 16 covers itself and the 14 bytes after it. Of the three 0xFF bytes that
  // follow, two are fill and the last introduces the `frame` marker, 0xC0 for baseline or 0xC2 for
  // progressive. The frame claims 17 bytes, enough for three components, but only the first is
  // written.
  return std::string("\xFF\xD8\xFF\xE0", 4) + be16(16) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) + "\xFF\xFF" +
         "\xFF" + frame + be16(17) + '\x08' + be16(h) + be16(w) + std::string("\x03\x01\x22\0", 4);
}
// A global colour table of two entries, a comment extension, then the first frame.
std::string gif(uint32_t w, uint32_t h, uint32_t frame_w = 1, uint32_t frame_h = 1) {
  // The flag byte 0x80 announces the smallest colour table, two entries of three bytes, which a
  // reader must skip along with the comment to reach the frame. Zero bytes are added as counted
  // strings, because a plain literal would end at the first one.
  return "GIF89a" + le16(w) + le16(h) + std::string("\x80\0\0", 3) + std::string(6, '\0') + "\x21\xFE\x02hi" +
         std::string(1, '\0') + "\x2C" + le16(0) + le16(0) + le16(frame_w) + le16(frame_h) + std::string(1, '\0');
}
// The sizes claimed, 100 and 80, exceed what is written, as in the beginning of a longer file, so
// a reader must not insist on the whole chunk.
std::string webp(const char* chunk, const std::string& header) {
  return "RIFF" + le32(100) + "WEBP" + chunk + le32(80) + header + std::string(8, '\0');
}
// The size follows three bytes of frame tag and the start code 9d 01 2a. Each side has 14 bits, so
// 16383 is the largest.
std::string vp8(uint32_t w, uint32_t h) {
  return webp("VP8 ", std::string("\0\0\0\x9d\x01\x2a", 6) + le16(w) + le16(h));
}
// Both sides are stored less one in 14 bits each: 16384 × 3 packs as 16383 | 2 << 14. The shift
// binds tighter than the bar, so only the height moves.
std::string vp8l(uint32_t w, uint32_t h) { return webp("VP8L", "\x2f" + le32((w - 1) | (h - 1) << 14)); }
// Four bytes of flags, then each side less one in 24 bits, which allows sizes far beyond the other
// two forms.
std::string vp8x(uint32_t w, uint32_t h) { return webp("VP8X", le32(0) + le24(w - 1) + le24(h - 1)); }
// Height is signed, and a negative one means rows stored from the top. The cast keeps its
// two's-complement bits, so -600 must be read back as 600.
std::string bmp(uint32_t w, int32_t h) {
  return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(w) + le32(static_cast<uint32_t>(h)) +
         std::string(8, '\0');
}

// A GIF's size is the larger of its screen and first frame, so a 1 × 1 screen with a frame of
// 20000 × 9000 counts as the latter; cut after its screen, it still has a size. The PNG cut at 20
// bytes has its width but not its height, and the JPEG cut at 24 ends just after the frame marker,
// so both give none.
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
    // The assertion above has made both sides agree, so a value here means that the expected size
    // can be read too.
    if (got) {
      EXPECT_EQ((std::pair{got->width, got->height}), (std::pair{c.size->width, c.size->height}));
    }
  }
}

// The root counts as an element itself, which is why 999 rectangles inside it reach a limit of
// 1000.
std::string svg(const std::string& body) { return "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"; }

// Ten levels of ten references to the level below: 10^10 elements drawn from 100 written.
std::string use_bomb(int levels, int fan, const std::string& href = "href", const std::string& hash = "#") {
  // Level 0 is a single rectangle, and each later level is a group of `fan` references to the one
  // below. With 3 levels and a fan of 10, the top draws 10 groups and through them 100 rectangles.
  std::string body = "<defs><rect id='l0' width='1' height='1'/>";
  for (int l = 1; l < levels; ++l) {
    body += "<g id='l" + std::to_string(l) + "'>";
    // `href` and `hash` change only the spelling of the reference, so that "xlink:href" and
    // "&#35;" must resolve just as the plain form does.
    for (int i = 0; i < fan; ++i) body += "<use " + href + "='" + hash + "l" + std::to_string(l - 1) + "'/>";
    body += "</g>";
  }
  // Everything so far sits in <defs>, which is not drawn; this one reference outside sets off the
  // whole expansion.
  return svg(body + "</defs><use href='#l" + std::to_string(levels - 1) + "'/>");
}

// Without a root, so that a run can stand beside an embedded image in the same SVG.
std::string rect_run(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) body += "<rect width='1' height='1'/>";
  return body;
}
std::string rects(int n) { return svg(rect_run(n)); }

TEST(ImageLimits, SvgElementsDrawn) {
  constexpr uint64_t kMax = 1000;
  // The filter case holds 600 rectangles, which fit by themselves; drawn again through feImage
  // they pass 1000. A cycle has its own verdict, whether direct or through two elements, and
  // spaces around "#b" do not hide it. References that find no target add nothing. A bracket
  // inside a quoted DTD name is not an internal subset, and entity declarations count only outside
  // comments and CDATA.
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
      {"references elsewhere draw nothing here", svg("<use href='other.svg#a'/><use href='#missing'/>"),
       SvgVerdict::fine},
      {"markup inside a comment or CDATA", svg("<!-- <!ENTITY x 'y'> <use href='#q'/> -->") + "<![CDATA[<!ENTITY]]>",
       SvgVerdict::fine},
      {"a DOCTYPE naming its DTD",
       "<?xml version='1.0'?><!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'x[.dtd'>" + svg(""), SvgVerdict::fine},
      {"a DOCTYPE with an internal subset", "<!DOCTYPE svg [ <!ENTITY a 'b'> ]>" + svg("&a;"),
       SvgVerdict::declares_entities},
      {"an entity declaration alone", "<!ENTITY a 'b'>" + svg(""), SvgVerdict::declares_entities},
  };
  for (const auto& c : cases) EXPECT_EQ(check_svg(c.text, kMax), c.verdict) << c.name;
}

// The type is whatever the caller states, so the same bytes can be declared as an SVG or as plain
// text.
std::string b64(const std::string& mime, const std::string& bytes) {
  std::string out = "data:" + mime + ";base64,";
  append_base64(out, bytes);
  return out;
}
std::string percent_encoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // isalnum is undefined for negative values, which a byte above 127 would be where char is
    // signed.
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b)) {
      out += c;
    } else {
      // Anything other than a letter or digit is escaped, so "<" (0x3C) becomes "%3C", and a "#"
      // in the SVG cannot start the URL's fragment.
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}
// UTF-16 of ASCII text, with or without its byte-order mark.
std::string utf16(const std::string& text, bool big_endian, bool mark) {
  // Without the mark, a reader has only the pattern of zero bytes to tell the encoding by.
  std::string out = mark ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
  // One byte becomes one unit: "a" is 00 61 in big-endian order and 61 00 in little-endian. This
  // holds for ASCII only.
  for (const char c : text) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

// An SVG in ISO-2022-JP: each "<use" and "href" split by an escape back to ASCII, which the
// web view's decoder takes out.
const std::string kJis = "<?xml version='1.0' encoding='ISO-2022-JP'?>";
std::string jis_spliced(std::string text) {
  // Both names are four bytes long, which the fixed length in the replacement relies on. The
  // escape is the three bytes ESC ( B, so a search of the raw bytes finds neither name afterwards.
  for (const auto& [name, split] : {std::pair{"<use", "<us\x1B(Be"}, std::pair{"href", "hr\x1B(Bef"}})
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) text.replace(at, 4, split);
  return text;
}

// A real 1×1 PNG.
const std::string kSmallPng =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

// The HTML is parsed as part of the XML, so callers must close their elements, as in "<img .../>".
std::string foreign(const std::string& html) {
  return "<foreignObject width='9' height='9'><div xmlns='http://www.w3.org/1999/xhtml'>" + html +
         "</div></foreignObject>";
}
// `count` SVGs, each the image of the one around it, the innermost embedding `url`.
std::string nested(const std::string& url, int count) {
  // The loop wraps `count` - 1 times and the return adds the outermost SVG as plain text. A count
  // of 4 thus gives three encoded SVGs inside one written out, and a count of 1 puts `url`
  // directly into the outer one.
  std::string out = url;
  for (int i = 1; i < count; ++i) out = b64("image/svg+xml", svg("<image href='" + out + "'/>"));
  return svg("<image href='" + out + "'/>");
}

// SVGs embedding images and style sheets, which the web view draws with them, and SVGs written
// in UTF-16 or ISO-2022-JP: each held to one allowance of the default limits.
TEST(ImageLimits, WhatAnSvgEmbedsCountsWithIt) {
  const std::string bomb = use_bomb(6, 10);  // 10^5 drawn: past 50,000
  // The encoded text without its "data:" prefix, so that the cases can spell the scheme with
  // references, escapes, tabs or a split.
  std::string bomb64;
  append_base64(bomb64, bomb);
  const std::string bomb_url = b64("image/svg+xml", bomb);
  // 7746 × 7746 is 60,000,516 pixels, which passes alone; with the second PNG of 7745 × 7745 the
  // sum nears 120 million and is refused.
  const std::string png_url = b64("image/png", png(7746, 7746));  // 60 MP
  // Elements add up across the nesting: 30,000 outside and 30,000 inside pass 50,000, while twice
  // 20,000 do not. Four SVGs deep is accepted and five is refused, even around a tiny PNG. The
  // declared type decides what is followed: nested references sent as text/plain are neither an
  // image nor a style sheet, so they count for nothing. Data that cannot be decoded is refused,
  // not ignored.
  const struct {
    const char* name;
    std::string svg;
    ImageRefusal refusal;
  } cases[] = {
      {"a small PNG, a font and a title saying metadata:",
       svg("<title>metadata: none</title><image href='" + kSmallPng +
           "'/><style>@font-face{src:url(data:font/woff2;base64,AAAA)}</style>"),
       ImageRefusal::none},
      {"nested references as an image", svg("<image href='" + bomb_url + "'/>"), ImageRefusal::svg},
      {"them by xlink:href, spelled with references",
       svg("<image xlink:href='d&#97;ta:image/svg+xml;base64," + bomb64 + "'/>"), ImageRefusal::svg},
      {"them percent-encoded", svg("<image href='data:image/svg+xml," + percent_encoded(bomb) + "'/>"),
       ImageRefusal::svg},
      {"them in base64 broken by lines, of the URL alphabet, unpadded, with a fragment",
       [&] {
         std::string loose;
         for (size_t i = 0; i < bomb64.size(); ++i) {
           const char c = bomb64[i];
           // Swaps in the URL alphabet and turns padding into spaces, so the decoder has to accept
           // both alphabets and do without "=".
           loose += c == '+' ? '-' : c == '/' ? '_' : c == '=' ? ' ' : c;
           // Breaks the line after every 76 characters, the width usual in mail, with a space
           // after each break.
           if (i % 76 == 75) loose += "\n ";
         }
         return svg("<feImage href='data:image/svg+xml;base64," + loose + "#frag'/>");
       }(),
       ImageRefusal::svg},
      {"them in a foreign object's image", svg(foreign("<img src=\"" + bomb_url + "\"/>")), ImageRefusal::svg},
      {"them in a foreign object's srcset", svg(foreign("<img srcset=\"a.png 0.5x, " + bomb_url + " 1x\"/>")),
       ImageRefusal::svg},
      {"them as a background", svg(foreign("<div style=\"background-image:url(" + bomb_url + ")\"/>")),
       ImageRefusal::svg},
      {"them from a style sheet, escaped",
       svg("<style><![CDATA[div{background:url(\"d\\61ta:image/svg+xml;base64," + bomb64 + "\")}]]></style>"),
       ImageRefusal::svg},
      {"them from a style sheet, the scheme split between two CDATA sections",
       svg("<style><![CDATA[div{background:url('da]]><![CDATA[ta:image/svg+xml;base64," + bomb64 + "')}]]></style>"),
       ImageRefusal::svg},
      {"them from a style sheet behind an escaped url(",
       svg("<style>div{background:u\\72l(data:image/svg+xml;base64," + bomb64 + ")}</style>"), ImageRefusal::svg},
      {"them from a style sheet with a tab in the scheme",
       svg("<style>div{background:url('da\tta:image/svg+xml;base64," + bomb64 + "')}</style>"), ImageRefusal::svg},
      {"them from a style sheet the text ends inside",
       "<svg xmlns='http://www.w3.org/2000/svg'><style>div{background:url(" + bomb_url + ")}", ImageRefusal::svg},
      {"them with a tab in the scheme", svg("<image href='da&#9;ta:image/svg+xml;base64," + bomb64 + "'/>"),
       ImageRefusal::svg},
      {"them as text, not drawn as SVG", svg("<image href='" + b64("text/plain", bomb) + "'/>"), ImageRefusal::none},
      {"a PNG header of 40000 × 40000", svg("<image href='" + b64("image/png", png(40000, 40000)) + "'/>"),
       ImageRefusal::pixels},
      {"one PNG of 60 MP", svg("<image href='" + png_url + "'/>"), ImageRefusal::none},
      {"two PNGs of 60 MP",
       svg("<image href='" + png_url + "'/><image href='" + b64("image/png", png(7745, 7745)) + "'/>"),
       ImageRefusal::pixels},
      {"30,000 elements holding an SVG of 30,000",
       svg("<image href='" + b64("image/svg+xml", rects(30000)) + "'/>" + rect_run(30000)), ImageRefusal::svg},
      {"20,000 elements holding an SVG of 20,000",
       svg("<image href='" + b64("image/svg+xml", rects(20000)) + "'/>" + rect_run(20000)), ImageRefusal::none},
      {"an image that does not decode", svg("<image href='data:image/png;base64,iVBO*'/>"), ImageRefusal::svg},
      {"four SVGs, each the image of the last, then a PNG", nested(kSmallPng, 4), ImageRefusal::none},
      {"five SVGs so", nested(kSmallPng, 5), ImageRefusal::svg},
      {"nested references in UTF-16LE with its mark", utf16(bomb, false, true), ImageRefusal::svg},
      {"nested references in UTF-16LE without a mark", utf16(bomb, false, false), ImageRefusal::svg},
      {"nested references in UTF-16BE with its mark", utf16(bomb, true, true), ImageRefusal::svg},
      {"nested references in UTF-16BE without a mark", utf16(bomb, true, false), ImageRefusal::svg},
      {"a small drawing in UTF-16", utf16(use_bomb(3, 10), false, true), ImageRefusal::none},
      {"a UTF-16 SVG embedding nested references", utf16(svg("<image href='" + bomb_url + "'/>"), true, false),
       ImageRefusal::svg},
      {"nested references in ISO-2022-JP, escapes inside the names", kJis + jis_spliced(bomb), ImageRefusal::svg},
      {"an image in ISO-2022-JP, an escape inside its scheme",
       kJis + svg("<image href='da\x1B(Bt" + b64("image/png", png(40000, 40000)).substr(3) + "'/>"),
       ImageRefusal::pixels},
      {"Japanese text in ISO-2022-JP", kJis + svg("<text>\x1B$BF|K\\\x1B(B</text>"), ImageRefusal::none},
      {"a style sheet imported from a data: address, embedding nested references",
       svg("<style>@import url('" + b64("text/css", "div{background:url(" + bomb_url + ")}") + "');</style>"),
       ImageRefusal::svg},
      {"a style sheet applied by an instruction, embedding them",
       "<?xml-stylesheet href='data:text/css," + percent_encoded("div{background:url(" + bomb_url + ")}") + "'?>" +
           svg(""),
       ImageRefusal::svg},
      {"them in a sheet of another type, never applied",
       svg("<style>@import url('" + b64("text/plain", "div{background:url(" + bomb_url + ")}") + "');</style>"),
       ImageRefusal::none},
  };
  // Each call receives fresh default limits, so no case uses up the allowance of another.
  for (const auto& c : cases) EXPECT_EQ(image_refusal(c.svg, "image/svg+xml", ImageLimits{}), c.refusal) << c.name;
}

// Texts that a naive scan reads again from every position: each read once.
TEST(ImageLimits, PathologicalTextsAreReadInOnePass) {
  std::string quotes, urls;
  // 2^20 repeats make restarts visible: a scan running to the end from each position would take on
  // the order of 10^12 steps, while a single pass covers a few megabytes.
  for (int i = 0; i < 1 << 20; ++i) {
    quotes += "\\\"";
    urls += "url(";
  }
  // In the first text every quote after the opening one is escaped, so the string never closes; in
  // the second, no "url(" does. Neither embeds anything, so both must come out unrefused.
  for (const std::string& text : {svg("<style>\"" + quotes + "</style>"), svg("<style>data:" + urls + "</style>")})
    EXPECT_EQ(image_refusal(text, "image/svg+xml", ImageLimits{}), ImageRefusal::none);
}

// 200,000 groups are opened and none is closed. A walk that recursed once per level could overflow
// the stack here, and the limit of 1,000,000 lies well above the count, so the walk cannot end
// early by refusing.
TEST(ImageLimits, DeepNestingDoesNotExhaustTheStack) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "<g>";
  EXPECT_EQ(check_svg(svg(text), 1000000), SvgVerdict::fine);
}

TEST(ImageLimits, ReadStopsAtTheBound) {
  TempDir dir;
  const std::string file = dir.write("f", std::string(100, 'x'));
  // The bound is inclusive: 100 bytes fit a bound of 100, and one less gives EFBIG.
  EXPECT_EQ(read_regular_file(file, 100).bytes.size(), 100u);
  EXPECT_EQ(read_regular_file(file, 99).error, EFBIG);
  // A file of the system's that says it is empty and then gives more: the bound still holds.
  const FileRead grows = read_regular_file("/proc/self/status", 16);
  EXPECT_EQ(grows.meta.st_size, 0);
  EXPECT_EQ(grows.error, EFBIG);
  // What was read before the bound was passed is discarded, so a caller never gets a partial file
  // with the error.
  EXPECT_TRUE(grows.bytes.empty());
}

// Through the command: each refusal names the reference, and images within the bounds pass.
TEST(ImageLimits, ReadAssetRefusesWhatIsTooBig) {
  TempDir dir;
  const std::string md = dir.write("a.md", "# doc");
  // Sparse: a size past the byte bound with no data written.
  const int fd = open(dir.at("huge.png").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Extends the file to 600 MiB without writing blocks. It holds only zeros, so the refusal must
  // come from its length and not from a header.
  ASSERT_EQ(ftruncate(fd, off_t{600} << 20), 0);
  close(fd);
  // The pairs close in on 100 million pixels: 10000 × 10000 passes, while 20000 × 5001, or
  // 100,020,000, is refused. Raster sizes come from the bytes, so a PNG named .bin is still
  // measured, and one cut before its height is read without a limit on size. SVG rules follow the
  // type instead, so the same nested references pass as .txt.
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
      {"wrapped.svg", svg("<image href='" + b64("image/svg+xml", use_bomb(10, 10)) + "'/>"),
       "SVG 图片过于复杂: wrapped.svg"},
      {"utf16.svg", utf16(use_bomb(10, 10), false, false), "SVG 图片过于复杂: utf16.svg"},
      {"framed.svg", svg("<image href='" + b64("image/png", png(20000, 20000)) + "'/>"), "图片尺寸过大: framed.svg"},
      {"with-png.svg", svg("<image href='" + kSmallPng + "'/>"), ""},
      {"svg as text.txt", use_bomb(10, 10), ""},  // not drawn as SVG under another type
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Skipped for huge.png, whose file was made above; writing here would replace it with an empty
    // one.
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
