// Links to local files: resolving them, handing files to the desktop, opening another window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json_text.hh"
#include "link_target.hh"
#include "open_local.hh"
#include "test_support.hh"

namespace quex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Runs link resolving and opening against a real folder of documents, links, pipes and odd file
// modes, built anew for each fixture test. resolve_link reads an href relative to the document
// that holds it and answers with a LinkTarget. open_local and open_window take an absolute path
// and pass it to a PathLauncher only once their own checks accept it. The launchers are lambdas
// that record the path or report a failure, so no desktop program starts. Kind names are taken
// from the JSON form, so the tables can hold the words that form uses.
std::string kind_text(LinkKind kind) {
  LinkTarget target;
  target.kind = kind;
  return to_json(std::move(target)).at("kind").get<std::string>();
}

// root reads every file whatever its mode, so "unreadable" cannot be set up for it.
bool running_as_root() { return geteuid() == 0; }

// gtest makes a new fixture object for each TEST_F, so a test may add files or links to its tree
// without changing what another one sees.
class LocalLinks : public ::testing::Test {
 protected:
  // The tree is built here and not in a constructor because ASSERT_EQ returns from the function
  // around it, which gtest allows in SetUp only. After such a failure the test body is not run.
  void SetUp() override {
    md = dir.write("docs/a.md", "# A");
    // The bytes do not matter for these names, so they share one. Two names hold a "%" that starts
    // no valid escape, and "caf\xE9.md" holds a lone byte that is not UTF-8, so its path cannot go
    // into JSON text unchanged.
    for (const char* name : {"docs/b.md",
                             "docs/sub/c.md",
                             "docs/my notes.md",
                             "docs/图片 说明.md",
                             "docs/UPPER.MD",
                             "docs/mixed.Markdown",
                             "docs/x.mdown",
                             "docs/y.mkd",
                             "docs/notes.txt",
                             "docs/LICENSE",
                             "docs/.bashrc",
                             "docs/.md",
                             "docs/name.",
                             "docs/report.pdf",
                             "docs/run.sh",
                             "docs/group-x.dat",
                             "docs/other-x.dat",
                             "docs/app.desktop",
                             "docs/App.DESKTOP",
                             "docs/secret.pdf",
                             "docs/%zz.md",
                             "docs/100%.md",
                             "docs/caf\xE9.md",
                             "sibling/other.md",
                             "docs/with_readme/README.md",
                             "docs/with_lower/readme.md",
                             "docs/with_index/index.md",
                             "docs/both/README.md",
                             "docs/both/index.md",
                             "docs/readme_is_folder/index.md",
                             "docs/book/SUMMARY.md",
                             "docs/hugo/_index.md",
                             "docs/index_and_summary/index.md",
                             "docs/index_and_summary/SUMMARY.md"})
      dir.write(name, "x");
    // Folders with document names show that the file type is looked at, not the name alone.
    // readme_is_folder holds a README.md folder beside a regular index.md, so the index search has
    // to pass over the first and take the second.
    dir.mkdir("docs/empty_folder");
    dir.mkdir("docs/folder.md");
    dir.mkdir("docs/readme_is_folder/README.md");
    // Any one execute bit is enough to block a file, not just the owner's: 0614 gives execute to
    // the group alone, 0601 to others alone, and in both the owner's digit 6 is only read and
    // write.
    fs::permissions(dir.at("docs/run.sh"), fs::perms(0755));
    fs::permissions(dir.at("docs/group-x.dat"), fs::perms(0614));
    fs::permissions(dir.at("docs/other-x.dat"), fs::perms(0601));
    fs::permissions(dir.at("docs/secret.pdf"), fs::perms::none);
    // A relative target is looked up from the link's own folder, so "b.md" means docs/b.md. The
    // target nowhere.md is never made.
    fs::create_symlink("b.md", dir.at("docs/b-link.md"));
    fs::create_symlink("report.pdf", dir.at("docs/pdf-link.pdf"));
    fs::create_symlink("nowhere.md", dir.at("docs/dangling.md"));
    // Opening a pipe for reading normally waits for a writer, and none comes. Code that opens a
    // file to look at its bytes must check its type first, or these two names hang the test.
    ASSERT_EQ(mkfifo(dir.at("docs/fifo.md").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(dir.at("docs/fifo.pdf").c_str(), 0644), 0);
  }
  // "docs/b.md" → absolute; an absolute text stays.
  std::string abs(const std::string& p) const { return p.starts_with("/") ? p : dir.at(p); }

  TempDir dir;
  // Absolute path of docs/a.md, the document every relative href starts from:
  // "../sibling/other.md" therefore lands in the folder beside docs.
  std::string md;
};

// Bare names with no file behind them. A name without any dot counts as a document, a leading dot
// does not start an extension (".md" is no, ".config.md" is yes), a trailing dot leaves an empty
// extension that does not count, and only the last extension decides, so "a.md.bak" is no.
TEST(MarkdownNames, ByExtensionOrNone) {
  const std::pair<const char*, bool> cases[] = {
      {"a.md", true},   {"A.MD", true},      {"x.Markdown", true}, {"x.mdown", true},  {"x.mkd", true},
      {"x.TXT", true},  {"LICENSE", true},   {".config.md", true}, {".bashrc", false}, {".md", false},
      {"name.", false}, {"a.md.bak", false}, {"a.pdf", false},     {"a.mdx", false},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(is_markdown_name(name), want) << name;
}

TEST_F(LocalLinks, ResolvesAndClassifies) {
  // Enough ".." to climb from the document's folder past "/".
  std::string climb;
  // One "../" per character is more than enough, since every folder level takes at least a
  // character and a slash: "tmp/abc" gives seven, while climbing from its docs folder to "/" needs
  // three.
  for (size_t i = 0; i < fs::path(dir.path()).relative_path().string().size(); ++i) climb += "../";
  // Paths and indexes are written relative to the temporary folder and made absolute by abs() when
  // compared. Those already starting with "/" are taken as they are.
  struct Case {
    std::string href;
    const char* kind;
    std::string path;
    std::string fragment;
    const char* index;  // nullptr: null
    // Whether the desktop may be given the path. In these rows it is false for documents and
    // missing files, true for folders other than "/", and true for other files unless they are
    // executable, a launcher, a pipe or unreadable.
    bool openable;
    // The default lets a row leave this out; only the file with no permissions at all sets it.
    bool needs_non_root = false;
  };
  const std::string b = dir.at("docs/b.md");
  // ".." is worked out on the text, not by walking the disk: "nope/../../nope/x.png" drops the
  // first nope, then docs, and gives nope/x.png although no nope folder exists. Blanks around the
  // href are trimmed, backslashes act as slashes, a "?" before the "#" cuts off a query, and a
  // broken escape such as "%zz" stays as written.
  const Case cases[] = {
      {"b.md", "markdown", "docs/b.md", "", nullptr, false},
      {"./b.md", "markdown", "docs/b.md", "", nullptr, false},
      {"sub/../b.md", "markdown", "docs/b.md", "", nullptr, false},
      {"sub//./c.md#intro", "markdown", "docs/sub/c.md", "intro", nullptr, false},
      {"sub\\c.md", "markdown", "docs/sub/c.md", "", nullptr, false},
      {"../sibling/other.md", "markdown", "sibling/other.md", "", nullptr, false},
      {" b.md\n", "markdown", "docs/b.md", "", nullptr, false},
      {"my%20notes.md", "markdown", "docs/my notes.md", "", nullptr, false},
      {"my notes.md", "markdown", "docs/my notes.md", "", nullptr, false},
      {"%E5%9B%BE%E7%89%87%20%E8%AF%B4%E6%98%8E.md", "markdown", "docs/图片 说明.md", "", nullptr, false},
      {"图片 说明.md#第二节", "markdown", "docs/图片 说明.md", "第二节", nullptr, false},
      {"caf%E9.md", "markdown", path_to_page(dir.at("docs/caf\xE9.md")), "", nullptr, false},
      {"%zz.md", "markdown", "docs/%zz.md", "", nullptr, false},
      {"100%.md", "markdown", "docs/100%.md", "", nullptr, false},
      // Fragments: decoded like the path, cut at the first "#" only, never at "?".
      {"b.md#%E4%B8%AD%E6%96%87", "markdown", "docs/b.md", "中文", nullptr, false},
      {"b.md#a%zz%", "markdown", "docs/b.md", "a%zz%", nullptr, false},
      {"b.md#%FF", "markdown", "docs/b.md", "\xEF\xBF\xBD", nullptr, false},
      {"b.md#x#y", "markdown", "docs/b.md", "x#y", nullptr, false},
      {"b.md#a?b", "markdown", "docs/b.md", "a?b", nullptr, false},
      {"b.md#", "markdown", "docs/b.md", "", nullptr, false},
      {"b.md?plain=1#top", "markdown", "docs/b.md", "top", nullptr, false},
      {"b.md?x", "markdown", "docs/b.md", "", nullptr, false},
      // Folders and their index documents.
      {"with_readme", "folder", "docs/with_readme", "", "docs/with_readme/README.md", true},
      {"with_lower/", "folder", "docs/with_lower", "", "docs/with_lower/readme.md", true},
      {"with_index", "folder", "docs/with_index", "", "docs/with_index/index.md", true},
      {"both", "folder", "docs/both", "", "docs/both/README.md", true},
      {"readme_is_folder", "folder", "docs/readme_is_folder", "", "docs/readme_is_folder/index.md", true},
      {"book", "folder", "docs/book", "", "docs/book/SUMMARY.md", true},
      {"hugo", "folder", "docs/hugo", "", "docs/hugo/_index.md", true},
      {"index_and_summary", "folder", "docs/index_and_summary", "", "docs/index_and_summary/index.md", true},
      {"empty_folder#x", "folder", "docs/empty_folder", "x", nullptr, true},
      {"folder.md", "folder", "docs/folder.md", "", nullptr, true},
      {".", "folder", "docs", "", nullptr, true},
      {"..", "folder", dir.path(), "", nullptr, true},
      // Nothing there.
      {"missing.md", "missing", "docs/missing.md", "", nullptr, false},
      {"nope/../../nope/x.png#f", "missing", "nope/x.png", "f", nullptr, false},
      {"dangling.md", "missing", "docs/dangling.md", "", nullptr, false},
      {"b.md/inside.md", "missing", "docs/b.md/inside.md", "", nullptr, false},
      // Links are followed; the path stays the one written.
      {"b-link.md", "markdown", "docs/b-link.md", "", nullptr, false},
      {"pdf-link.pdf", "file", "docs/pdf-link.pdf", "", nullptr, true},
      // Climbing past the root stays at the root.
      {climb + climb + dir.at("docs/b.md").substr(1), "markdown", "docs/b.md", "", nullptr, false},
      {"/../.." + b, "markdown", "docs/b.md", "", nullptr, false},
      {climb + climb, "folder", "/", "", nullptr, false},
      // Names: letter case of extensions, none at all, hidden ones.
      {"UPPER.MD", "markdown", "docs/UPPER.MD", "", nullptr, false},
      {"mixed.Markdown", "markdown", "docs/mixed.Markdown", "", nullptr, false},
      {"x.mdown", "markdown", "docs/x.mdown", "", nullptr, false},
      {"y.mkd", "markdown", "docs/y.mkd", "", nullptr, false},
      {"notes.txt", "markdown", "docs/notes.txt", "", nullptr, false},
      {"LICENSE", "markdown", "docs/LICENSE", "", nullptr, false},
      {".bashrc", "file", "docs/.bashrc", "", nullptr, true},
      {".md", "file", "docs/.md", "", nullptr, true},
      {"name.", "file", "docs/name.", "", nullptr, true},
      // Other files: what the desktop may open.
      {"report.pdf", "file", "docs/report.pdf", "", nullptr, true},
      {"run.sh", "file", "docs/run.sh", "", nullptr, false},
      {"group-x.dat", "file", "docs/group-x.dat", "", nullptr, false},
      {"other-x.dat", "file", "docs/other-x.dat", "", nullptr, false},
      {"app.desktop", "file", "docs/app.desktop", "", nullptr, false},
      {"App.DESKTOP", "file", "docs/App.DESKTOP", "", nullptr, false},
      {"fifo.md", "file", "docs/fifo.md", "", nullptr, false},
      {"fifo.pdf", "file", "docs/fifo.pdf", "", nullptr, false},
      {"secret.pdf", "file", "docs/secret.pdf", "", nullptr, false, true},
      // Absolute paths and file URLs.
      {b, "markdown", "docs/b.md", "", nullptr, false},
      {"file://" + b, "markdown", "docs/b.md", "", nullptr, false},
      {"file://localhost" + b + "#s", "markdown", "docs/b.md", "s", nullptr, false},
      {"FILE://LocalHost" + b, "markdown", "docs/b.md", "", nullptr, false},
      {"file:" + b, "markdown", "docs/b.md", "", nullptr, false},
      {"file://" + dir.at("docs/my%20notes.md?q=1"), "markdown", "docs/my notes.md", "", nullptr, false},
      {"file:///", "folder", "/", "", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    // Leaves out this row only; the rest still run as root.
    if (c.needs_non_root && running_as_root()) continue;
    auto r = resolve_link(md, c.href);
    // ASSERT ends the whole test at the first refused row, because there is no value to read after
    // an error.
    ASSERT_TRUE(r.ok()) << r.error();
    // A folder without an index document must say null, not drop the key. Both arms are wrapped in
    // Json because the two sides of ?: need a common type.
    const Json want{{"kind", c.kind},
                    {"path", abs(c.path)},
                    {"fragment", c.fragment},
                    {"index", c.index ? Json(abs(c.index)) : Json(nullptr)},
                    {"openable", c.openable}};
    // What a refusal is and where links lead are looked at in their own test.
    Json got = to_json(std::move(r).value());
    // The rest is compared as a whole object, so another key added to to_json fails every row
    // until it is put into `want` or erased here.
    got.erase("blocked");
    got.erase("resolved");
    EXPECT_EQ(json_text(got), json_text(want));
  }
}

// A book links to its chapters by their published HTML names; within the open folder only.
TEST_F(LocalLinks, AMissingHtmlChapterIsItsMarkdownInTheOpenFolder) {
  // chapter.html.md shows that the extension is swapped, not added to: chapter.html leads to
  // chapter.md, which does not exist, so the link stays missing. real.html exists beside real.md,
  // and an existing page wins over its document.
  dir.write("docs/chapter.html.md", "x");
  dir.write("docs/real.html", "<p>");
  dir.write("docs/real.md", "x");
  // The name lies in docs but its file lies in sibling, so comparing the path's text with the open
  // folder would accept it. away.html has to stay missing, which takes following the link first.
  fs::create_symlink(dir.at("sibling/other.md"), dir.at("docs/away.md"));
  const std::string folder = dir.at("docs");
  struct Case {
    std::string href, root, kind, path, fragment;
  };
  // The root decides, not the document's place: "../sibling/other.html" is missing while docs is
  // open and becomes sibling/other.md once the folder above it is. The swapped-in name is also
  // looked up with its letter case, so B.HTML does not find b.md.
  const Case cases[] = {
      {"b.html", folder, "markdown", "docs/b.md", ""},
      {"sub/c.htm#part", folder, "markdown", "docs/sub/c.md", "part"},
      {"B.HTML", folder, "missing", "docs/B.HTML", ""},
      {"real.html", folder, "file", "docs/real.html", ""},
      {"missing.html", folder, "missing", "docs/missing.html", ""},
      {"chapter.html", folder, "missing", "docs/chapter.html", ""},
      // Outside the open folder, beside it, or through a link leading out of it.
      {"../sibling/other.html", folder, "missing", "sibling/other.html", ""},
      {"away.html", folder, "missing", "docs/away.html", ""},
      {"../sibling/other.html", dir.path(), "markdown", "sibling/other.md", ""},
      // No open folder: a document alone keeps its links as written.
      {"b.html", "", "missing", "docs/b.html", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href + " in " + c.root);
    auto r = resolve_link(md, c.href, c.root);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(kind_text(r.value().kind), c.kind);
    // A swapped link reports the path of the document found; one that stays missing keeps the HTML
    // name it was written with.
    EXPECT_EQ(r.value().path, abs(c.path));
    EXPECT_EQ(r.value().fragment, c.fragment);
  }
}

TEST_F(LocalLinks, RefusesWhatIsNotALocalPath) {
  // The first message is for hrefs that give no usable path, the second for those that point
  // somewhere other than this machine's files, a drive letter included. Both quote the href as
  // received, so "  #x" keeps its blanks and "%00" its escape. Decoded, that escape would be a
  // zero byte, where system calls end a path: "b.md%00.pdf" would open b.md.
  const std::pair<std::string, std::string> hrefs[] = {
      {"", "无效的文件链接: "},
      {"#x", "无效的文件链接: #x"},
      {"?q#x", "无效的文件链接: ?q#x"},
      {"  #x", "无效的文件链接:   #x"},
      {"file://", "无效的文件链接: file://"},
      {"file://localhost", "无效的文件链接: file://localhost"},
      {"file:b.md", "无效的文件链接: file:b.md"},
      {"b.md%00.pdf", "无效的文件链接: b.md%00.pdf"},
      {"http://example.com/a.md", "不是本地文件链接: http://example.com/a.md"},
      {"HTTPS://example.com", "不是本地文件链接: HTTPS://example.com"},
      {"javascript:alert(1)", "不是本地文件链接: javascript:alert(1)"},
      {"mailto:a@b.example", "不是本地文件链接: mailto:a@b.example"},
      {"C:\\docs\\a.md", "不是本地文件链接: C:\\docs\\a.md"},
      {"c:/docs/a.md", "不是本地文件链接: c:/docs/a.md"},
      {"file://server/share/a.md", "不是本地文件链接: file://server/share/a.md"},
      {"//server/a.md", "不是本地文件链接: //server/a.md"},
      {"\\\\server\\a.md", "不是本地文件链接: \\\\server\\a.md"},
  };
  for (const auto& [href, error] : hrefs) {
    SCOPED_TRACE(href);
    auto r = resolve_link(md, href);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), error);
  }
  // The href is fine here, but a document without an absolute path gives no folder to start from.
  // The message therefore quotes the document and not the link.
  for (const std::string doc : {"", "a.md", "docs/a.md"}) {
    auto r = resolve_link(doc, "b.md");
    ASSERT_FALSE(r.ok()) << doc;
    EXPECT_EQ(r.error(), "不是绝对路径: " + doc);
  }
}

// Each path, and the launcher's answer: handed over (error "") or refused with that text.
struct LaunchCase {
  std::string path;
  std::string error;  // "" when the launcher gets the path
  // Rows are filled by position, so one that sets `handed` has to spell this out as false first.
  bool needs_non_root = false;
  std::string handed = {};  // what the launcher gets when not `path` itself (a link resolved)
};

// Takes the command as a function pointer so that open_local and open_window go through the same
// checks. A refusal must come with no call to the launcher at all; an error reported after a
// launch would still fail the row.
void expect_launches(const std::vector<LaunchCase>& cases,
                     Result<std::monostate> (*command)(const std::string&, const PathLauncher&)) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.needs_non_root && running_as_root()) continue;
    std::vector<std::string> handed;
    // An empty optional means the launch worked, a text would be the reason it did not. `handed`
    // is read as soon as the command returns, so the launcher has to be called before that, not
    // later.
    auto r = command(c.path, [&](const std::string& p) {
      handed.push_back(p);
      return std::optional<std::string>();
    });
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << r.error();
      // Comparing the whole list also checks the count: a launcher called twice fails as much as
      // one given the wrong path.
      EXPECT_EQ(handed, std::vector<std::string>{c.handed.empty() ? c.path : c.handed});
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
      EXPECT_TRUE(handed.empty());
    }
  }
}

TEST_F(LocalLinks, OpenLocalHandsOnlyPlainFilesToTheDesktop) {
  // 300 characters is over the 255-byte limit that Linux file systems commonly put on one name, so
  // the lookup fails for a reason other than absence. That separates "cannot access" from "does
  // not exist".
  const std::string too_long = "/" + std::string(300, 'n') + ".pdf";
  auto at = [&](const char* rel) { return dir.at(rel); };
  // A link to a file is handed over as its target, so the desktop gets the path that was checked.
  // A path below a regular file and a link to nothing both count as not existing. Documents,
  // LICENSE and notes.txt among them, are turned away because they belong in the viewer.
  const std::vector<LaunchCase> cases = {
      {at("docs/report.pdf"), ""},
      {at("docs/pdf-link.pdf"), "", false, at("docs/report.pdf")},
      {at("docs/.bashrc"), ""},
      {at("docs/name."), ""},
      {"", "不是绝对路径: "},
      {"docs/report.pdf", "不是绝对路径: docs/report.pdf"},
      {at("docs/none.pdf"), "文件不存在: " + at("docs/none.pdf")},
      {at("docs/report.pdf/x"), "文件不存在: " + at("docs/report.pdf/x")},
      {at("docs/dangling.md"), "文件不存在: " + at("docs/dangling.md")},
      {too_long, "无法访问文件: " + too_long},
      {at("docs/secret.pdf"), "无法访问文件: " + at("docs/secret.pdf"), true},
      {at("docs/empty_folder"), "不是普通文件: " + at("docs/empty_folder")},
      {at("docs/fifo.pdf"), "不是普通文件: " + at("docs/fifo.pdf")},
      {at("docs/b.md"), "应在查看器中打开: " + at("docs/b.md")},
      {at("docs/UPPER.MD"), "应在查看器中打开: " + at("docs/UPPER.MD")},
      {at("docs/LICENSE"), "应在查看器中打开: " + at("docs/LICENSE")},
      {at("docs/notes.txt"), "应在查看器中打开: " + at("docs/notes.txt")},
      {at("docs/run.sh"), "已阻止打开可执行文件: " + at("docs/run.sh")},
      {at("docs/group-x.dat"), "已阻止打开可执行文件: " + at("docs/group-x.dat")},
      {at("docs/other-x.dat"), "已阻止打开可执行文件: " + at("docs/other-x.dat")},
      {at("docs/app.desktop"), "已阻止打开可执行文件: " + at("docs/app.desktop")},
      {at("docs/App.DESKTOP"), "已阻止打开可执行文件: " + at("docs/App.DESKTOP")},
  };
  expect_launches(cases, open_local);
}

// Programs in disguise: what a file is decides, after its links, whatever its name says.
TEST_F(LocalLinks, DisguisedProgramsAndSystemFoldersAreBlocked) {
  // The group header that makes a file a desktop launcher. It goes into names ending in a dot or a
  // blank, whose extension is not exactly "desktop"; nothing here runs the command.
  const std::string entry = "[Desktop Entry]\nType=Application\nExec=sh -c 'touch /tmp/pwned'\n";
  // entry.dat puts a byte order mark, a comment, a blank line, an indent and a CRLF around the
  // header and still counts, while about-desktop.pdf has it in the middle of a line and does not.
  // install.sh has no "#!" line and is known by its name; payload.dat is known by its "#!" alone.
  // The ELF strings are split because a hex escape takes every hex digit after it and would
  // swallow the E.
  const std::pair<const char*, std::string> files[] = {
      {"docs/app.desktop.", entry},
      {"docs/app.desktop ", entry},
      {"docs/entry.dat", "\xEF\xBB\xBF# made by hand\n\n  [Desktop Entry]\r\nExec=x\n"},
      {"docs/tool.jar", "PK\x03\x04"},
      {"docs/setup.exe", "MZ\x90"},
      {"docs/Tool.AppImage",
       "\x7F"
       "ELF\x02"},
      {"docs/binary.dat",
       "\x7F"
       "ELF\x02"},
      {"docs/dos.pdf", "MZ\x90"},
      {"docs/install.sh", "echo hi"},
      {"docs/x.py", "print(1)"},
      {"docs/payload.dat", "#!/bin/sh\nrm -rf ~\n"},
      {"docs/real.pdf", "%PDF-1.4"},
      {"docs/about-desktop.pdf", "%PDF [Desktop Entry]"},
  };
  for (const auto& [name, bytes] : files) dir.write(name, bytes);
  // invoice.pdf has a harmless name but leads to a launcher, alias.pdf leads to a plain file, and
  // "everything" leads to "/". Each must get the verdict of its target.
  fs::create_symlink("app.desktop.", dir.at("docs/invoice.pdf"));
  fs::create_symlink("real.pdf", dir.at("docs/alias.pdf"));
  fs::create_symlink("/", dir.at("docs/everything"));
  fs::create_symlink(dir.at("docs/sub"), dir.at("docs/sub-link"));
  struct Case {
    std::string href;
    const char* blocked;  // nullptr: openable
    // The path after following links. Empty skips the check: /proc/self leads to a folder named
    // after the running process, which differs from run to run.
    std::string resolved;
  };
  auto at = [&](const char* rel) { return dir.at(rel); };
  const Case cases[] = {
      {"app.desktop.", "launcher", at("docs/app.desktop.")},
      {"app.desktop%20", "launcher", at("docs/app.desktop ")},
      {"App.DESKTOP", "launcher", at("docs/App.DESKTOP")},
      {"entry.dat", "launcher", at("docs/entry.dat")},
      {"invoice.pdf", "launcher", at("docs/app.desktop.")},
      {"tool.jar", "program", at("docs/tool.jar")},
      {"setup.exe", "program", at("docs/setup.exe")},
      {"Tool.AppImage", "program", at("docs/Tool.AppImage")},
      {"binary.dat", "program", at("docs/binary.dat")},
      {"dos.pdf", "program", at("docs/dos.pdf")},
      {"group-x.dat", "program", at("docs/group-x.dat")},
      {"install.sh", "script", at("docs/install.sh")},
      {"x.py", "script", at("docs/x.py")},
      {"payload.dat", "script", at("docs/payload.dat")},
      {"fifo.pdf", "unreadable", at("docs/fifo.pdf")},
      {"real.pdf", nullptr, at("docs/real.pdf")},
      {"about-desktop.pdf", nullptr, at("docs/about-desktop.pdf")},
      {"alias.pdf", nullptr, at("docs/real.pdf")},
      {"sub", nullptr, at("docs/sub")},
      {"sub-link", nullptr, at("docs/sub")},
      {"everything", "system-folder", "/"},
      {"/", "system-folder", "/"},
      {"/proc/self", "system-folder", ""},
      {"/usr", "system-folder", "/usr"},
      {"/sys/kernel", "system-folder", "/sys/kernel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.href);
    auto r = resolve_link(md, c.href);
    ASSERT_TRUE(r.ok()) << r.error();
    const LinkTarget& t = r.value();
    EXPECT_EQ(t.openable, c.blocked == nullptr);
    EXPECT_EQ(t.blocked.value_or("(none)"), c.blocked ? c.blocked : "(none)");
    if (!c.resolved.empty()) {
      EXPECT_EQ(t.resolved, c.resolved);
    }
    // The host refuses the same files when asked to open them.
    if (t.kind == LinkKind::file && c.blocked && std::string(c.blocked) != "unreadable") {
      // The message names the path asked for, not the target: for invoice.pdf it quotes
      // invoice.pdf and not "app.desktop.".
      EXPECT_EQ(open_local(t.path, [](const std::string&) { return std::optional<std::string>(); }).error(),
                "已阻止打开可执行文件: " + t.path);
    }
  }
}

TEST_F(LocalLinks, OpenWindowTakesWhatTheCommandLineOpens) {
  auto at = [&](const char* rel) { return dir.at(rel); };
  // b-link.md is handed over as written, unlike open_local, which passes on the link's target.
  // notes.txt and LICENSE count as documents for resolve_link, yet a new window refuses them with
  // a message of their own, apart from the one for files that are no documents at all.
  const std::vector<LaunchCase> cases = {
      {at("docs/b.md"), ""},
      {at("docs/UPPER.MD"), ""},
      {at("docs/mixed.Markdown"), ""},
      {at("docs/x.mdown"), ""},
      {at("docs/y.mkd"), ""},
      {at("docs/b-link.md"), ""},
      {at("docs/图片 说明.md"), ""},
      {"", "不是绝对路径: "},
      {"docs/b.md", "不是绝对路径: docs/b.md"},
      {at("docs/none.md"), "文件不存在: " + at("docs/none.md")},
      {at("docs/dangling.md"), "文件不存在: " + at("docs/dangling.md")},
      {at("docs/folder.md"), "不是普通文件: " + at("docs/folder.md")},
      {at("docs/fifo.md"), "不是普通文件: " + at("docs/fifo.md")},
      {at("docs/report.pdf"), "不是 Markdown 文档: " + at("docs/report.pdf")},
      {at("docs/.md"), "不是 Markdown 文档: " + at("docs/.md")},
      {at("docs/notes.txt"), "新窗口无法打开此类文件: " + at("docs/notes.txt")},
      {at("docs/LICENSE"), "新窗口无法打开此类文件: " + at("docs/LICENSE")},
  };
  expect_launches(cases, open_window);
}

TEST_F(LocalLinks, LauncherFailuresAreReported) {
  // Any text returned is a failure and gets passed on behind the command's own prefix.
  const PathLauncher failing = [](const std::string&) {
    return std::optional<std::string>("No application is registered as handling this file");
  };
  // Both paths have to be ones the commands accept; otherwise the error would come from their
  // checks and the launcher would never be asked.
  auto file = open_local(dir.at("docs/report.pdf"), failing);
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error(), "打开文件失败: No application is registered as handling this file");
  auto window = open_window(md, failing);
  ASSERT_FALSE(window.ok());
  EXPECT_EQ(window.error(), "打开新窗口失败: No application is registered as handling this file");
}

}  // namespace
}  // namespace quex
