// Resolving and reading a document's local images.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "base64.hh"
#include "read_asset.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::ChangeDir;
using testing::TempDir;

// Lets an expected data URL be built in one expression. The asset tests below therefore depend on
// append_base64, which the Base64 test checks against literal strings.
std::string b64(const std::string& bytes) {
  std::string out;
  append_base64(out, bytes);
  return out;
}

TEST(Base64, StandardAlphabetAndPadding) {
  // "M" leaves one byte over and takes two "=", "Ma" takes one, and "Man" fills a group exactly.
  // "\xFB\xFF" splits into the six-bit values 62, 63 and 60, so it reaches "+" and "/", the two
  // characters in which the standard alphabet differs from the URL one.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},         {"M", "TQ=="},     {"Ma", "TWE="},
      {"Man", "TWFu"},  {"\xFB\xFF", "+/8="}, {"any carnal pleasure.", "YW55IGNhcm5hbCBwbGVhc3VyZS4="},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(b64(in), want) << in;
}

TEST(MimeTypes, ByLowerCasedExtension) {
  // Extensions are passed without their dot. Upper case matches like lower case, and an unknown or
  // empty extension falls back to application/octet-stream instead of failing.
  const std::pair<std::string, std::string> cases[] = {
      {"png", "image/png"},     {"PNG", "image/png"},       {"jpg", "image/jpeg"},
      {"JPEG", "image/jpeg"},   {"gif", "image/gif"},       {"svg", "image/svg+xml"},
      {"webp", "image/webp"},   {"bmp", "image/bmp"},       {"ico", "image/x-icon"},
      {"avif", "image/avif"},   {"bin", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& [ext, mime] : cases) EXPECT_EQ(mime_for_extension(ext), mime) << ext;
}

class ReadAsset : public ::testing::Test {
 protected:
  void SetUp() override {
    // The document's folder, docs, is what references resolve against in the tests using this
    // fixture. The files outside it exist so that a refusal cannot be mistaken for a missing file.
    md = dir.write("docs/a.md", "# doc");
    dir.write("docs/img/p.png", "PNGDATA");
    dir.write("docs/img one.PNG", "ONE");
    dir.write("docs/图片.png", "CJK");
    dir.write("docs/a+b.png", "PLUS");
    // "%zz" is not a valid percent escape, so the file can be found only if the decoder leaves
    // those characters as they are.
    dir.write("docs/%zz.png", "LITERAL");
    dir.write("docs/data.bin", "BIN");
    dir.write("docs/e.png", "");
    dir.write("docs/.png", "DOTFILE");
    // "docs2" starts with the same letters as "docs". A containment check by plain string prefix
    // would wrongly take this file for one inside the document's folder.
    dir.write("docs2/x.png", "SIBLING");
    dir.write("secret.png", "SECRET");
    dir.mkdir("docs/folder.png");
  }
  TempDir dir;
  std::string md;
};

TEST_F(ReadAsset, ResolvesInsideTheDocumentFolder) {
  // Percent escapes decode to UTF-8 in either letter case, backslashes count as separators, and
  // "+" stays a plus sign rather than becoming a space. An empty file still succeeds, with nothing
  // after the comma. ".png" has no extension, since its one dot starts the name, and so gets the
  // fallback type.
  const std::pair<std::string, std::string> cases[] = {
      {"img/p.png", "data:image/png;base64," + b64("PNGDATA")},
      {"img%20one.PNG", "data:image/png;base64," + b64("ONE")},
      {"%E5%9B%BE%E7%89%87.png", "data:image/png;base64," + b64("CJK")},
      {"%e5%9b%be%e7%89%87.png", "data:image/png;base64," + b64("CJK")},
      {"./img/../img/p.png", "data:image/png;base64," + b64("PNGDATA")},
      {"/img/p.png", "data:image/png;base64," + b64("PNGDATA")},
      {"\\img\\p.png", "data:image/png;base64," + b64("PNGDATA")},
      {"//img//p.png", "data:image/png;base64," + b64("PNGDATA")},
      {"a+b.png", "data:image/png;base64," + b64("PLUS")},
      {"%zz.png", "data:image/png;base64," + b64("LITERAL")},
      {"data.bin", "data:application/octet-stream;base64," + b64("BIN")},
      {"e.png", "data:image/png;base64,"},
      {".png", "data:application/octet-stream;base64," + b64("DOTFILE")},
  };
  for (const auto& [ref, url] : cases) {
    SCOPED_TRACE(ref);
    auto r = read_asset(md, ref);
    // Has to stop the test on failure, because the next line takes the value of the result.
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().data_url, url);
  }
}

TEST_F(ReadAsset, RefusesAndReportsFailures) {
  // Forty steps up are meant to climb past the filesystem root. That is reported as an illegal
  // path, whereas a climb that ends in a real folder outside the document's is reported as out of
  // range.
  std::string climb;
  for (int i = 0; i < 40; ++i) climb += "../";
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that does not
  // rule it out would hang here.
  const std::string fifo = dir.at("docs/pipe.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // "../Docs" shows that folder names are compared with their case. "%FF" decodes to a byte that
  // is not UTF-8, and "%00" to a NUL. The raw NUL case passes its length, 9 + 1 + 4 = 14, because
  // a plain literal would end at the NUL. "?" and "#" belong to the file name, and the not-found
  // message repeats the reference as it was given.
  const std::pair<std::string, std::string> cases[] = {
      {"../secret.png", "资源不在当前文档目录范围内"},
      {"../docs2/x.png", "资源不在当前文档目录范围内"},
      {"../Docs/img/p.png", "资源不在当前文档目录范围内"},
      {climb + "x.png", "非法路径(路径穿越被阻止)"},
      {"%FF.png", "非法路径(路径穿越被阻止)"},
      {"img/p.png%00.txt", "非法路径(路径穿越被阻止)"},
      {std::string("img/p.png\0.txt", 14), "非法路径(路径穿越被阻止)"},
      {"img/p.png?v=2", "资源不存在: img/p.png?v=2"},
      {"img/p.png#frag", "资源不存在: img/p.png#frag"},
      {"missing.png", "资源不存在: missing.png"},
      {"folder.png", "资源不存在: folder.png"},
      {"pipe.png", "资源不存在: pipe.png"},
      {"", "资源不存在: "},
      // Leading slashes are dropped, so an absolute reference stays inside the folder.
      {"/etc/passwd", "资源不存在: /etc/passwd"},
      {dir.at("docs2/x.png"), "资源不存在: " + dir.at("docs2/x.png")},
  };
  for (const auto& [ref, error] : cases) {
    SCOPED_TRACE(ref);
    auto r = read_asset(md, ref);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), error);
  }
}

TEST_F(ReadAsset, DocumentWithoutFolder) {
  // An empty path, or one made of slashes alone, has no parent folder to resolve against, so the
  // error is about the folder and not about the image.
  for (const std::string md_path : {"", "/", "///"}) {
    auto r = read_asset(md_path, "img/p.png");
    ASSERT_FALSE(r.ok()) << md_path;
    EXPECT_EQ(r.error(), "无法确定文件目录");
  }
}

TEST_F(ReadAsset, RelativeDocumentPaths) {
  {
    // "a.md" has no folder part, so the current folder has to stand in for it. The braces end this
    // object's life before the next block changes folder again.
    ChangeDir cd(dir.at("docs"));
    auto r = read_asset("a.md", "img/p.png");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().data_url, "data:image/png;base64," + b64("PNGDATA"));
    auto out = read_asset("a.md", "../secret.png");
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "资源不在当前文档目录范围内");
  }
  {
    // A document reached through ".." still owns its folder.
    ChangeDir cd(dir.at("docs2"));
    auto r = read_asset("../docs/a.md", "img/p.png");
    ASSERT_TRUE(r.ok()) << r.error();
    auto out = read_asset("../docs/a.md", "../docs2/x.png");
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "资源不在当前文档目录范围内");
  }
}

TEST(ReadAssetInFolder, TheOpenFolderBoundsItsOwnDocuments) {
  TempDir dir;
  const std::string book = dir.path() + "/x/book";
  dir.write("x/book/docs/guide.md", "g");
  dir.write("x/book/images/x.png", "IN");
  dir.write("x/book2/images/x.png", "SIBLING");
  dir.write("x/secret.png", "SECRET");
  dir.write("y/notes.md", "n");
  dir.write("y/y.png", "Y");
  const std::string guide = book + "/docs/guide.md";
  const std::string outside = dir.at("y/notes.md");
  // A root that contains the document widens the boundary from the document's own folder to that
  // root. With "book" as root, guide.md reaches ../images/x.png; with an empty root it may not
  // leave docs. A document outside the root keeps its own folder as boundary. A trailing slash or
  // a "docs/.." in the root makes no difference, and "x/boo" is no ancestor of "x/book" although
  // its text is a prefix.
  const struct {
    std::string md, ref, root, want;  // want: the data, or the error
    bool ok;
  } cases[] = {
      {guide, "../images/x.png", book, "IN", true},
      {guide, "../images/x.png", "", "资源不在当前文档目录范围内", false},
      {guide, "../images/x.png", book + "/", "IN", true},
      {guide, "../images/x.png", book + "/docs/..", "IN", true},
      {guide, "../../secret.png", book, "资源不在当前文档目录范围内", false},
      {guide, "../../book2/images/x.png", book, "资源不在当前文档目录范围内", false},
      // A root sharing only a prefix of the name does not contain the document.
      {dir.path() + "/x/book2/a.md", "../book/images/x.png", book, "资源不在当前文档目录范围内", false},
      {dir.path() + "/x/book2/a.md", "images/x.png", book, "SIBLING", true},
      {outside, "y.png", book, "Y", true},
      {outside, "../x/book/images/x.png", book, "资源不在当前文档目录范围内", false},
      {guide, "../images/x.png", dir.path() + "/x/boo", "资源不在当前文档目录范围内", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.md + " " + c.ref + " in " + c.root);
    auto r = read_asset(c.md, c.ref, c.root);
    ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? r.value().data_url : r.error());
    // On success the want column holds the raw file bytes, which are encoded here; on failure it
    // holds the error text unchanged. The different file contents also show which x.png was read.
    EXPECT_EQ(c.ok ? r.value().data_url : r.error(), c.ok ? "data:image/png;base64," + b64(c.want) : c.want);
  }
}

TEST(ReadAssetInFolder, RelativeRootAndDocument) {
  TempDir dir;
  dir.write("book/docs/guide.md", "g");
  dir.write("book/images/x.png", "IN");
  ChangeDir cd(dir.path());
  // Document and root are both relative here, so they must be resolved against the same current
  // folder before they can be compared.
  auto r = read_asset("book/docs/guide.md", "../images/x.png", "book");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().data_url, "data:image/png;base64," + b64("IN"));
  // "book/docs" contains the document but not the images folder beside it, so naming a root does
  // not by itself permit the step up.
  EXPECT_FALSE(read_asset("book/docs/guide.md", "../images/x.png", "book/docs").ok());
}

}  // namespace
}  // namespace quex
