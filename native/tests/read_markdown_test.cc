// Reading documents: the record, its path parts, and every way a read can fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>

#include "encoding.hh"
#include "json_text.hh"
#include "read_markdown.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::ChangeDir;
using testing::TempDir;
using namespace std::string_literals;

// Deterministic noise with a NUL in it, like the body of an image or an archive.
std::string noise_with_nul() {
  // The fixed seed repeats the same bytes on every run with a given standard library.
  std::mt19937 gen(42);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string out(4096, '\0');
  // Starts at 1 so that the first byte stays NUL whatever the generator gives.
  for (size_t i = 1; i < out.size(); ++i) out[i] = static_cast<char>(byte(gen));
  return out;
}

// `n` bytes of text of which `controls` are the control character 0x01.
std::string text_with_controls(size_t n, size_t controls) {
  std::string out(n, 'a');
  // Spreads the controls evenly: 11 in 100 bytes gives a step of 9 and positions 0 to 90.
  // `controls` must not exceed `n`, or the step is 0 and all of them land on the first byte. With
  // no controls the loop never runs, so nothing is divided by zero.
  for (size_t i = 0; i < controls; ++i) out[i * (n / controls)] = '\x01';
  return out;
}

struct SniffCase {
  const char* name;
  std::string bytes;
  std::optional<std::string> encoding;  // nullopt: refused as binary
};

TEST(ReadMarkdown, RecordOfAnOrdinaryFile) {
  TempDir dir;
  const std::string path = dir.write("docs/readme.md", "# Title\n");
  // One nanosecond short of the next second: rounding instead of dropping the fraction would give
  // 1700000001.
  testing::set_mtime(path, 1700000000, 999999999);
  auto r = read_markdown(path);
  ASSERT_TRUE(r.ok()) << r.error();
  const MarkdownFile& f = r.value();
  EXPECT_EQ(f.path, path);
  EXPECT_EQ(f.name, "readme.md");
  EXPECT_EQ(f.dir, dir.at("docs"));
  EXPECT_EQ(f.content, "# Title\n");
  EXPECT_EQ(f.encoding, "UTF-8");
  EXPECT_EQ(f.size, 8u);
  EXPECT_EQ(f.modified_at, 1700000000u);  // fractions dropped
  // Members travel in this order.
  EXPECT_EQ(json_text(to_json(f)), "{\"path\":\"" + path + "\",\"name\":\"readme.md\",\"dir\":\"" + dir.at("docs") +
                                       "\",\"content\":\"# Title\\n\",\"encoding\":\"UTF-8\",\"size\":8,"
                                       "\"modified_at\":1700000000}");
}

TEST(ReadMarkdown, SizeCountsTheFileNotTheText) {
  TempDir dir;
  auto r = read_markdown(dir.write("gb.md", "\xD6\xD0\xCE\xC4"));
  ASSERT_TRUE(r.ok());
  // Two GB18030 characters take four bytes on disk but six as UTF-8 in `content`, so the two
  // lengths must not be mixed up.
  EXPECT_EQ(r.value().size, 4u);
  EXPECT_EQ(r.value().content, "中文");
  EXPECT_EQ(r.value().encoding, "GB18030(gb18030)");
}

TEST(ReadMarkdown, BareRelativeNameHasNoDir) {
  TempDir dir;
  dir.write("a.md", "x");
  ChangeDir cd(dir.path());
  auto r = read_markdown("a.md");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().path, "a.md");
  EXPECT_EQ(r.value().name, "a.md");
  // The path is kept as it was given, so a bare name leaves the folder empty, neither "." nor the
  // current folder's full path.
  EXPECT_EQ(r.value().dir, "");
}

TEST(ReadMarkdown, TimeBefore1970IsZero) {
  TempDir dir;
  const std::string path = dir.write("old.md", "x");
  // 31,536,000 seconds before the epoch, the start of 1969 in UTC. The record must show 0, not a
  // negative time wrapped into a huge unsigned one.
  testing::set_mtime(path, -86400 * 365);
  auto r = read_markdown(path);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().modified_at, 0u);
}

TEST(ReadMarkdown, PathBytesThatAreNotUtf8TravelEscapedAndLeadBackToTheFile) {
  TempDir dir;
  const std::string path = dir.write("caf\xE9 \xFF.md", "x");
  auto r = read_markdown(path);
  ASSERT_TRUE(r.ok()) << r.error();
  // Each byte that is not UTF-8 becomes the code point 0x10FF00 plus its value: E9 gives U+10FFE9
  // and FF gives U+10FFFF. The ASCII around them, the space included, is untouched.
  EXPECT_EQ(r.value().name, "caf\xF4\x8F\xBF\xA9 \xF4\x8F\xBF\xBF.md");
  EXPECT_EQ(path_from_page(r.value().path), path);
  // dir.at("") ends in a slash and the record's folder does not, so one is added before comparing.
  EXPECT_EQ(path_from_page(r.value().dir) + "/", dir.at(""));
  EXPECT_TRUE(is_valid_utf8(json_text(to_json(r.value()))));
  // The page hands the path back: the same file is read again.
  auto again = read_markdown(path_from_page(r.value().path));
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value().content, "x");
}

TEST(ReadMarkdown, FailuresGiveTheReadErrorText) {
  TempDir dir;
  dir.mkdir("folder.md");
  const std::string fifo = dir.at("pipe.md");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.at("zero.md"));
  std::filesystem::create_symlink(dir.at("nowhere.md"), dir.at("dangling.md"));
  // The numbers are Linux errno values. Links are followed, so a dangling one reports its missing
  // target, and an empty path fails like a missing file.
  const std::pair<std::string, std::string> cases[] = {
      {dir.at("missing.md"), "无法读取文件: No such file or directory (os error 2)"},
      {dir.at("folder.md"), "无法读取文件: Is a directory (os error 21)"},
      // Neither blocks nor reads forever: anything but a regular file is refused.
      {fifo, "无法读取文件: Invalid argument (os error 22)"},
      {dir.at("zero.md"), "无法读取文件: Invalid argument (os error 22)"},
      {dir.at("dangling.md"), "无法读取文件: No such file or directory (os error 2)"},
      {"", "无法读取文件: No such file or directory (os error 2)"},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path);
    auto r = read_markdown(path);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), error);
  }
}

TEST(ReadMarkdown, UnreadableFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file; permissions cannot deny it";
  TempDir dir;
  const std::string path = dir.write("secret.md", "x");
  chmod(path.c_str(), 0);
  auto r = read_markdown(path);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "无法读取文件: Permission denied (os error 13)");
}

TEST(ReadMarkdown, BinaryFilesAreRefusedAndTextOpens) {
  // Exactly as long as the part that is judged, so whatever a case appends to it lies beyond that
  // part.
  const std::string block(kSniffBytes, 'a');
  // Controls are tolerated up to and including 10 %: 10 in 100 opens, 11 does not. Form feed,
  // escape, tab and line ends do not count, or the lone form feed would be refused. The s suffix
  // keeps NULs that a plain literal would end at, and literals are split after a hex escape where
  // the next letter, such as the E of ELF, would be read as another hex digit.
  const SniffCase cases[] = {
      {"PNG header", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0"s, std::nullopt},
      {"ZIP header", "PK\x03\x04\x14\0\0\0\x08\0"s, std::nullopt},
      {"ELF header",
       "\x7F"
       "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0>\0"s,
       std::nullopt},
      {"random bytes with NULs", noise_with_nul(), std::nullopt},
      {"binary behind a UTF-8 mark", "\xEF\xBB\xBF\x89PNG\0\0"s, std::nullopt},
      {"a NUL unit behind a UTF-16LE mark",
       "\xFF\xFE"
       "a\0\0\0b\0"s,
       std::nullopt},
      // The decoder takes text without a mark for UTF-8, so UTF-16 without one would show NULs.
      {"UTF-16LE without mark", "#\0 \0T\0i\0t\0l\0e\0\n\0"s, std::nullopt},
      {"UTF-16BE without mark", "\0#\0 \0T\0i\0t\0l\0e\0\n"s, std::nullopt},
      {"11 % controls, no NUL", text_with_controls(100, 11), std::nullopt},
      {"10 % controls", text_with_controls(100, 10), "UTF-8"},
      {"NUL as the first block's last byte", std::string(kSniffBytes - 1, 'a') + '\0', std::nullopt},
      // Only the first block is judged: a NUL or controls past it do not refuse the file.
      {"NUL after the first block", block + "\0tail"s, "UTF-8"},
      {"controls after the first block", block + std::string(kSniffBytes, '\x01'), "UTF-8"},
      {"empty file", "", "UTF-8"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", "UTF-8"},
      {"UTF-8 with form feed, escape, tab and CRLF", "# Title\r\n\tPage one\f\x1B[1mPage two\x1B[0m\n", "UTF-8"},
      {"a lone form feed", "\f", "UTF-8"},
      {"UTF-8 Chinese", "# \xE4\xB8\xAD\xE6\x96\x87\n", "UTF-8"},
      {"GB18030 Chinese", "# \xD6\xD0\xCE\xC4\n", "GB18030(gb18030)"},
      {"UTF-16LE with mark", "\xFF\xFE#\0 \0T\0i\0\n\0"s, "UTF-16LE"},
      {"UTF-16BE with mark", "\xFE\xFF\0#\0 \0T\0i\0\n"s, "UTF-16BE"},
      {"UTF-16LE Chinese with mark", "\xFF\xFE\x2D\x4E\x87\x65"s, "UTF-16LE"},
      {"UTF-16LE behind a UTF-8 mark", "\xEF\xBB\xBF\xFF\xFEh\0i\0"s, "UTF-8"},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter gives each case a file of its own, and the path is kept because the refusal must
    // quote it.
    const std::string path = dir.write("case" + std::to_string(n++) + ".md", c.bytes);
    auto r = read_markdown(path);
    if (c.encoding) {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(r.value().encoding, *c.encoding);
      EXPECT_EQ(r.value().size, c.bytes.size());
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), "不是文本文件: " + path);
    }
  }
}

TEST(ReadMarkdown, BinaryErrorNamesTheRequestedPath) {
  TempDir dir;
  dir.write("bad\xFFpic.md", "\x89PNG\0"s);
  ChangeDir cd(dir.path());
  auto r = read_markdown("bad\xFFpic.md");
  ASSERT_FALSE(r.ok());
  // The text reaches the page as JSON, so bytes that are not UTF-8 are replaced.
  EXPECT_EQ(r.error(), "不是文本文件: bad\xEF\xBF\xBDpic.md");
}

TEST(ReadMarkdown, LargeFileIsReadWhole) {
  TempDir dir;
  // 20 MiB of ASCII, where every byte is one character, so the decoded text must be exactly as
  // long as the file.
  std::string big(20u << 20, 'a');
  big[1000] = '\n';
  auto r = read_markdown(dir.write("big.md", big));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().content.size(), big.size());
  EXPECT_EQ(r.value().content, big);
}

}  // namespace
}  // namespace quex
