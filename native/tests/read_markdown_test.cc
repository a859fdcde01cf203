// Reading documents: the record, its path parts, and every way a read can fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "read_markdown.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::ChangeDir;
using testing::TempDir;

TEST(ReadMarkdown, RecordOfAnOrdinaryFile) {
  TempDir dir;
  const std::string path = dir.write("docs/readme.md", "# Title\n");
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
  EXPECT_EQ(json_text(to_json(f)),
            "{\"path\":\"" + path + "\",\"name\":\"readme.md\",\"dir\":\"" + dir.at("docs") +
                "\",\"content\":\"# Title\\n\",\"encoding\":\"UTF-8\",\"size\":8,"
                "\"modified_at\":1700000000}");
}

TEST(ReadMarkdown, SizeCountsTheFileNotTheText) {
  TempDir dir;
  auto r = read_markdown(dir.write("gb.md", "\xD6\xD0\xCE\xC4"));
  ASSERT_TRUE(r.ok());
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
  EXPECT_EQ(r.value().dir, "");
}

TEST(ReadMarkdown, TimeBefore1970IsZero) {
  TempDir dir;
  const std::string path = dir.write("old.md", "x");
  testing::set_mtime(path, -86400 * 365);
  auto r = read_markdown(path);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().modified_at, 0u);
}

TEST(ReadMarkdown, PathBytesThatAreNotUtf8BecomeReplacementCharacters) {
  TempDir dir;
  const std::string path = dir.write("bad\xFFname.md", "x");
  auto r = read_markdown(path);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().name, "bad\xEF\xBF\xBDname.md");
  EXPECT_EQ(r.value().path, dir.at("bad\xEF\xBF\xBDname.md"));
  EXPECT_NO_THROW(json_text(to_json(r.value())));
}

TEST(ReadMarkdown, FailuresGiveTheReadErrorText) {
  TempDir dir;
  dir.mkdir("folder.md");
  const std::string fifo = dir.at("pipe.md");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.at("zero.md"));
  std::filesystem::create_symlink(dir.at("nowhere.md"), dir.at("dangling.md"));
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

TEST(ReadMarkdown, LargeFileIsReadWhole) {
  TempDir dir;
  std::string big(20u << 20, 'a');
  big[1000] = '\n';
  auto r = read_markdown(dir.write("big.md", big));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().content.size(), big.size());
  EXPECT_EQ(r.value().content, big);
}

}  // namespace
}  // namespace quex
