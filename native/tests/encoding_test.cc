// Encoding choice and lossy decoding of document bytes.
#include <gtest/gtest.h>

#include <optional>

#include "encoding.hh"
#include "json_text.hh"
#include "text.hh"

namespace quex {
namespace {

using namespace std::string_literals;

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::optional<std::string> text;  // nullopt: any valid, non-empty text
  std::string encoding;
};

const std::string kGbLabel = "GB18030(gb18030)";

TEST(DecodeDocument, EncodingRules) {
  const DecodeCase cases[] = {
      {"empty file", "", "", "UTF-8"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", "", "UTF-8"},
      {"UTF-8 with mark", "\xEF\xBB\xBF# Caf\xC3\xA9", "# Caf\xC3\xA9", "UTF-8"},
      {"UTF-8 without mark", "# Caf\xC3\xA9", "# Caf\xC3\xA9", "UTF-8"},
      {"UTF-16LE with mark", "\xFF\xFEh\0i\0-\x4E"s, "hi\xE4\xB8\xAD", "UTF-16LE"},
      {"UTF-16LE odd trailing byte", "\xFF\xFEh\0i"s, "h\xEF\xBF\xBD", "UTF-16LE"},
      {"UTF-16BE with mark", "\xFE\xFF\0h\0i"s, "hi", "UTF-16BE"},
      {"UTF-16LE without mark, ASCII", "h\0i\0"s, "h\0i\0"s, "UTF-8"},
      {"UTF-16LE without mark, not UTF-8", "\x87\x65\x2D\x4E"s, std::nullopt, kGbLabel},
      {"GB18030 Chinese", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87", kGbLabel},
      // Latin-1 "cafét": é and t pair up into one Chinese character.
      {"Latin-1 read as GB18030", "caf\xE9t", "caf\xE9\x96\xA0", kGbLabel},
      {"EF BB alone", "\xEF\xBB", std::nullopt, kGbLabel},
      {"second mark after UTF-8 mark", "\xEF\xBB\xBF\xFF\xFEh\0"s, "h", "UTF-8"},
      {"UTF-8 mark after UTF-16LE mark", "\xFF\xFE\xEF\xBB\xBFhi", "hi", "UTF-16LE"},
      {"UTF-8 mark twice", "\xEF\xBB\xBF\xEF\xBB\xBFhi", "hi", "UTF-8"},
      {"invalid UTF-8 after a mark is repaired",
       "\xEF\xBB\xBF"
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       "UTF-8"},
      {"binary bytes", "\x00\x01\xFF\xFE\x80"s, std::nullopt, kGbLabel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedText d = decode_document(c.bytes);
    EXPECT_EQ(d.encoding, c.encoding);
    EXPECT_TRUE(is_valid_utf8(d.text));
    if (c.text) {
      EXPECT_EQ(d.text, *c.text);
    } else {
      EXPECT_FALSE(d.text.empty());
    }
  }
}

TEST(Utf8, RepairReplacesMaximalSubparts) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong start
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},                                          // truncated emoji
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                                  // a whole emoji
  };
  for (const auto& [in, want] : cases) {
    SCOPED_TRACE(in);
    std::string got = repair_utf8(in);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(is_valid_utf8(got));
    EXPECT_EQ(is_valid_utf8(in), got == in);
  }
}

// Paths are bytes: every byte string survives the trip to the page and back, UTF-8 paths are
// left as they are, and the page's text is always valid UTF-8.
TEST(Utf8, PathsTravelWithoutLoss) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/a/notes.md", "/home/a/notes.md"},
      {"/\xE6\x96\x87\xE6\xA1\xA3.md", "/\xE6\x96\x87\xE6\xA1\xA3.md"},  // 文档.md
      {"caf\xE9.md", "caf\xF4\x8F\xBF\xA9.md"},
      {"\x80\xFF", "\xF4\x8F\xBE\x80\xF4\x8F\xBF\xBF"},
      {"\xF0\x9F\x98", "\xF4\x8F\xBF\xB0\xF4\x8F\xBE\x9F\xF4\x8F\xBE\x98"},  // truncated emoji
      // A name that already holds one of the escape characters is escaped byte by byte.
      {"\xF4\x8F\xBF\xA9", "\xF4\x8F\xBF\xB4\xF4\x8F\xBE\x8F\xF4\x8F\xBE\xBF\xF4\x8F\xBE\xA9"},
      {"\xF4\x8F\xBD\xBF", "\xF4\x8F\xBD\xBF"},  // U+10FF7F is below the range: unchanged
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(path_to_page(bytes), text);
    EXPECT_TRUE(is_valid_utf8(path_to_page(bytes)));
    EXPECT_EQ(path_from_page(path_to_page(bytes)), bytes);
  }
  // Every single byte and every pair of bytes round-trips.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string s{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(path_from_page(path_to_page(s)), s) << a << "," << b;
    }
}

TEST(Json, SerialisingNeverThrowsOnBadText) {
  Json j = Json{{"path", std::string("a\xFF.md")}};
  std::string text;
  ASSERT_NO_THROW(text = json_text(j));
  EXPECT_EQ(text, "{\"path\":\"a\xEF\xBF\xBD.md\"}");
}

TEST(Json, TextMatchesTheLibrarySerialiser) {
  std::string long_text(1000, 'x');
  for (size_t i = 0; i < long_text.size(); i += 37) long_text[i] = "\"\\\n\x01\x1f\t"[i % 6];
  const std::string texts[] = {"",
                               "plain",
                               "quote \" and backslash \\",
                               "\b\f\n\r\t\x01\x1f\x7f",
                               std::string("nul\0inside", 10),
                               "中文 and emoji \xF0\x9F\x98\x80",
                               "12345678\"2345678\\",
                               long_text};
  for (const auto& t : texts) {
    const Json j = Json{{"k", t}, {"list", Json::array({t, 1, 2.5, true, nullptr})}};
    EXPECT_EQ(json_text(j), j.dump()) << t;
  }
}

}  // namespace
}  // namespace quex
