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

// Checks how an image reference in a document becomes a data URL or an error text. Most cases lay
// out real files in a temporary folder, pass a reference through outcome() and compare the one
// string it returns. A reference is resolved against the document's folder and must stay inside
// it, or inside the open folder when that contains the document. The expected URLs are built with
// append_base64() itself, so the fixed strings in the Base64 test are what ties them to the
// standard encoding.
std::string b64(const std::string& bytes) {
  std::string out;
  append_base64(out, bytes);
  return out;
}

std::string png_url(const std::string& bytes) { return "data:image/png;base64," + b64(bytes); }

// The data URL a read gives, or its error text after "error: ", so one table holds both.
std::string outcome(const std::string& md, const std::string& ref, const std::string& root = {}) {
  auto r = read_asset(md, ref, root);
  return r.ok() ? r.value().data_url : "error: " + r.error();
}

const std::string kOutside = "error: 资源不在当前文档目录范围内";
// Given where a reference yields no usable path: it climbs above the file system's root, or
// decodes to a NUL or to bytes that are not UTF-8. kOutside is for a well-formed path that leaves
// the allowed folder.
const std::string kIllegal = "error: 非法路径(路径穿越被阻止)";
std::string missing(const std::string& ref) { return "error: 资源不存在: " + ref; }

TEST(Base64, StandardAlphabetAndPadding) {
  // One, two and three input bytes cover padding of two, one and no "=". FB FF splits into the
  // six-bit values 62, 63 and 60, which reach "+" and "/".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},        {"M", "TQ=="},        {"Ma", "TWE="},
      {"Man", "TWFu"}, {"\xFB\xFF", "+/8="}, {"any carnal pleasure.", "YW55IGNhcm5hbCBwbGVhc3VyZS4="},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(b64(in), want) << in;
}

TEST(MimeTypes, ByLowerCasedExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"png", "image/png"},
      {"PNG", "image/png"},
      {"jpg", "image/jpeg"},
      {"JPEG", "image/jpeg"},
      {"gif", "image/gif"},
      {"svg", "image/svg+xml"},
      {"webp", "image/webp"},
      {"bmp", "image/bmp"},
      {"ico", "image/x-icon"},
      {"avif", "image/avif"},
      {"bin", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& [ext, mime] : cases) EXPECT_EQ(mime_for_extension(ext), mime) << ext;
}

class ReadAsset : public ::testing::Test {
 protected:
  void SetUp() override {
    md = dir.write("docs/a.md", "# doc");
    dir.write("docs/img/p.png", "PNGDATA");
    dir.write("docs/img one.PNG", "ONE");
    dir.write("docs/图片.png", "CJK");
    dir.write("docs/a+b.png", "PLUS");
    dir.write("docs/%zz.png", "LITERAL");
    dir.write("docs/data.bin", "BIN");
    dir.write("docs/e.png", "");
    dir.write("docs/.png", "DOTFILE");
    // "docs2" begins with "docs", so a check that compared only the start of the path text would
    // wrongly take this file as inside the document's folder.
    dir.write("docs2/x.png", "SIBLING");
    dir.write("secret.png", "SECRET");
    dir.mkdir("docs/folder.png");
  }
  TempDir dir;
  std::string md;
};

TEST_F(ReadAsset, ResolvesInsideTheDocumentFolder) {
  // Escapes are decoded byte by byte with hex digits in either case, while "+" stays a plus and
  // the malformed "%zz" stays literal. Backslashes separate folders as slashes do. The name ".png"
  // counts as having no extension, hence the general type.
  const std::pair<std::string, std::string> cases[] = {
      {"img/p.png", png_url("PNGDATA")},
      {"img%20one.PNG", png_url("ONE")},
      {"%E5%9B%BE%E7%89%87.png", png_url("CJK")},
      {"%e5%9b%be%e7%89%87.png", png_url("CJK")},
      {"./img/../img/p.png", png_url("PNGDATA")},
      {"/img/p.png", png_url("PNGDATA")},
      {"\\img\\p.png", png_url("PNGDATA")},
      {"//img//p.png", png_url("PNGDATA")},
      {"a+b.png", png_url("PLUS")},
      {"%zz.png", png_url("LITERAL")},
      {"data.bin", "data:application/octet-stream;base64," + b64("BIN")},
      {"e.png", png_url("")},
      {".png", "data:application/octet-stream;base64," + b64("DOTFILE")},
  };
  for (const auto& [ref, url] : cases) EXPECT_EQ(outcome(md, ref), url) << ref;
}

TEST_F(ReadAsset, RefusesAndReportsFailures) {
  std::string climb;
  // Forty steps up are meant to exceed the depth of the temporary folder, so the path passes the
  // root and gives kIllegal, where a single "../" gives kOutside.
  for (int i = 0; i < 40; ++i) climb += "../";
  const std::string fifo = dir.at("docs/pipe.png");
  // A plain open of a pipe that has no writer would block, so a reader that did not turn it away
  // would hang this test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The folder check comes before the look at the disk: "../Docs" is outside, not missing. "?v=2"
  // and "#frag" are kept as part of the file name. The length 14 keeps the NUL and ".txt", which a
  // plain literal would lose after nine characters.
  const std::pair<std::string, std::string> cases[] = {
      {"../secret.png", kOutside},
      {"../docs2/x.png", kOutside},
      {"../Docs/img/p.png", kOutside},
      {climb + "x.png", kIllegal},
      {"%FF.png", kIllegal},
      {"img/p.png%00.txt", kIllegal},
      {std::string("img/p.png\0.txt", 14), kIllegal},
      {"img/p.png?v=2", missing("img/p.png?v=2")},
      {"img/p.png#frag", missing("img/p.png#frag")},
      {"missing.png", missing("missing.png")},
      {"folder.png", missing("folder.png")},
      {"pipe.png", missing("pipe.png")},
      {"", missing("")},
      // Leading slashes are dropped, so an absolute reference stays inside the folder.
      {"/etc/passwd", missing("/etc/passwd")},
      {dir.at("docs2/x.png"), missing(dir.at("docs2/x.png"))},
  };
  for (const auto& [ref, error] : cases) EXPECT_EQ(outcome(md, ref), error) << ref;
}

TEST_F(ReadAsset, DocumentWithoutFolder) {
  for (const std::string md_path : {"", "/", "///"})
    EXPECT_EQ(outcome(md_path, "img/p.png"), "error: 无法确定文件目录") << md_path;
}

TEST_F(ReadAsset, RelativeDocumentPaths) {
  const struct {
    std::string cwd, md, ref, want;
  } cases[] = {
      {"docs", "a.md", "img/p.png", png_url("PNGDATA")},
      {"docs", "a.md", "../secret.png", kOutside},
      // A document reached through ".." still owns its folder.
      {"docs2", "../docs/a.md", "img/p.png", png_url("PNGDATA")},
      {"docs2", "../docs/a.md", "../docs2/x.png", kOutside},
  };
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so the former folder is back before the next case.
    ChangeDir cd(dir.at(c.cwd));
    EXPECT_EQ(outcome(c.md, c.ref), c.want) << "in " << c.cwd << ": " << c.md << " " << c.ref;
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
  // The reference "../images/x.png" from book/docs leads to book/images: allowed when the root is
  // book, refused when the root is empty and docs is the limit. A root that does not contain the
  // document is ignored, and the document's own folder is the limit again.
  const struct {
    std::string md, ref, root, want;
  } cases[] = {
      {guide, "../images/x.png", book, png_url("IN")},
      {guide, "../images/x.png", "", kOutside},
      {guide, "../images/x.png", book + "/", png_url("IN")},
      {guide, "../images/x.png", book + "/docs/..", png_url("IN")},
      {guide, "../../secret.png", book, kOutside},
      {guide, "../../book2/images/x.png", book, kOutside},
      // A root sharing only a prefix of the name does not contain the document.
      {dir.path() + "/x/book2/a.md", "../book/images/x.png", book, kOutside},
      {dir.path() + "/x/book2/a.md", "images/x.png", book, png_url("SIBLING")},
      {outside, "y.png", book, png_url("Y")},
      {outside, "../x/book/images/x.png", book, kOutside},
      {guide, "../images/x.png", dir.path() + "/x/boo", kOutside},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(c.md, c.ref, c.root), c.want) << c.md << " " << c.ref << " in " << c.root;
}

TEST(ReadAssetInFolder, RelativeRootAndDocument) {
  TempDir dir;
  dir.write("book/docs/guide.md", "g");
  dir.write("book/images/x.png", "IN");
  ChangeDir cd(dir.path());
  EXPECT_EQ(outcome("book/docs/guide.md", "../images/x.png", "book"), png_url("IN"));
  // The root contains the document but not images, which lies beside docs, so the narrower root
  // refuses what "book" allowed.
  EXPECT_EQ(outcome("book/docs/guide.md", "../images/x.png", "book/docs"), kOutside);
}

}  // namespace
}  // namespace quex
