// The command table and the quex-invoke tool that runs it from the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "commands.hh"
#include "json_text.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::TempDir;

// Drives commands by name through invoke_command, with JSON arguments in and a JSON value or an
// error text out. The fixture's host has callbacks that only record what they receive, so a test
// can tell both what a command answered and whether it reached the host. Each test starts with a
// new fixture, but calls within one test share the watch counter, the recorded lists and the
// host's listed folder, so their order matters. The last test runs the command-line tool instead
// and checks its exit code and both output streams.
class Commands : public ::testing::Test {
 protected:
  // The callbacks capture this and append to the fixture's vectors when a command calls them.
  // Returning an empty optional reports success: open_external, open_local and open_window then
  // answer without an error.
  Commands()
      : host{pending,
             gen,
             [this](const std::string& p) { events.push_back(p); },
             [this](const std::string& u) {
               opened.push_back(u);
               return std::optional<std::string>();
             },
             [this](const std::string& p) {
               opened_files.push_back(p);
               return std::optional<std::string>();
             },
             [this](const std::string& p) {
               windows.push_back(p);
               return std::optional<std::string>();
             }} {}
  ~Commands() override {
    // Retire any watcher before the state it reads goes away.
    ++gen.value;
    // Members are destroyed once this body ends, so the loop first waits for the live count to
    // fall to zero. It polls every 50 ms for at most 40 rounds, about two seconds, and stops early
    // when no watcher is left.
    for (int i = 0; i < 40 && gen.live.load() > 0; ++i) usleep(50000);
  }
  // One path is queued from the start; take_pending_open hands it back as ["a.md"].
  PendingOpen pending{{"a.md"}};
  WatchGen gen;
  std::vector<std::string> events, opened, opened_files, windows;
  // Declared last, so it is built after the queue, counter and vectors that it and its callbacks
  // use, and destroyed before them.
  HostContext host;
};

// Covers absent, null and wrongly typed arguments, argument objects that are null or an array, and
// unknown names. Command and argument names match by exact spelling: Read_Markdown is unknown, and
// md_path does not count as mdPath.
TEST_F(Commands, ArgumentErrorsStopTheCommand) {
  const struct {
    const char* name;
    Json args;
    const char* error;
  } cases[] = {
      {"read_markdown", Json::object(), "invalid argument `path` for command `read_markdown`: expected a string"},
      {"read_markdown", Json{{"path", 42}}, "invalid argument `path` for command `read_markdown`: expected a string"},
      {"read_markdown", Json(nullptr), "invalid argument `path` for command `read_markdown`: expected a string"},
      {"watch_file", Json{{"path", nullptr}}, "invalid argument `path` for command `watch_file`: expected a string"},
      {"open_external", Json{{"url", Json::array({"https://x"})}},
       "invalid argument `url` for command `open_external`: expected a string"},
      {"read_asset", Json{{"mdPath", "/d/a.md"}},
       "invalid argument `relPath` for command `read_asset`: expected a string"},
      {"read_asset", Json{{"relPath", "p.png"}},
       "invalid argument `mdPath` for command `read_asset`: expected a string"},
      {"resolve_link", Json{{"mdPath", "/d/a.md"}, {"href", nullptr}},
       "invalid argument `href` for command `resolve_link`: expected a string"},
      {"resolve_link", Json{{"md_path", "/d/a.md"}, {"href", "b.md"}},
       "invalid argument `mdPath` for command `resolve_link`: expected a string"},
      {"open_local", Json{{"path", true}}, "invalid argument `path` for command `open_local`: expected a string"},
      {"open_local", Json{{"file", "/etc/hosts"}},
       "invalid argument `path` for command `open_local`: expected a string"},
      {"open_window", Json::array({"/d/a.md"}), "invalid argument `path` for command `open_window`: expected a string"},
      {"Read_Markdown", Json{{"path", "a.md"}}, "unknown command: Read_Markdown"},
      {"path_kind", Json{{"file", "/"}}, "invalid argument `path` for command `path_kind`: expected a string"},
      {"dialog_open", Json::object(), "unknown command: dialog_open"},
      {"list_folder", Json{{"path", "/"}}, "unknown command: list_folder"},
      {"", Json::object(), "unknown command: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = invoke_command(host, c.name, c.args);
    // An assertion rather than an expectation, so error() is read only from a result that failed.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(gen.value.load(), 0u);  // watch_file's body never ran
  // Empty lists show that the rejected open commands stopped at their arguments, before any host
  // callback ran.
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(opened_files.empty());
  EXPECT_TRUE(windows.empty());
}

// Calls run in sequence on one host, and later checks count on earlier ones: the recorded lists
// must hold exactly what the successful calls passed on, in order.
TEST_F(Commands, EachCommandAnswersThroughTheTable) {
  TempDir dir;
  const std::string md = dir.write("d/a.md", "hi");
  dir.write("d/p.png", "P");

  auto read = invoke_command(host, "read_markdown", Json{{"path", md}});
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value()["content"], "hi");

  auto asset = invoke_command(host, "read_asset", Json{{"mdPath", md}, {"relPath", "p.png"}});
  ASSERT_TRUE(asset.ok()) << asset.error();
  // The file holds the single byte P, 0x50. Its bits split into 010100 and 000000, which base64
  // writes as U and A, then pads to UA==.
  EXPECT_EQ(json_text(asset.value()), R"({"data_url":"data:image/png;base64,UA=="})");

  // An argument the command does not know, here extra, is ignored. Starting a watch answers null
  // and raises the counter from 0 to 1.
  auto watch = invoke_command(host, "watch_file", Json{{"path", md}, {"extra", 1}});
  ASSERT_TRUE(watch.ok());
  EXPECT_TRUE(watch.value().is_null());
  EXPECT_EQ(gen.value.load(), 1u);

  auto link = invoke_command(host, "open_external", Json{{"url", "https://example.com"}});
  ASSERT_TRUE(link.ok());
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/"});  // as parsed

  // Must exist before the next call, which reports it as the index of the folder sub.
  dir.write("d/sub/readme.md", "r");
  // The href splits at the hash: sub is resolved beside the document and Top comes back as the
  // fragment.
  auto resolved = invoke_command(host, "resolve_link", Json{{"mdPath", md}, {"href", "sub#Top"}});
  ASSERT_TRUE(resolved.ok()) << resolved.error();
  EXPECT_EQ(json_text(resolved.value()), json_text(Json{{"kind", "folder"},
                                                        {"path", dir.at("d/sub")},
                                                        {"fragment", "Top"},
                                                        {"index", dir.at("d/sub/readme.md")},
                                                        {"openable", true},
                                                        {"blocked", nullptr},
                                                        {"resolved", dir.at("d/sub")}}));
  // A target that does not exist is still a successful answer. It has the kind missing and the
  // path where the file would be, while resolved stays empty and openable is false.
  auto none = invoke_command(host, "resolve_link", Json{{"mdPath", md}, {"href", "x.pdf"}});
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_EQ(json_text(none.value()), json_text(Json{{"kind", "missing"},
                                                    {"path", dir.at("d/x.pdf")},
                                                    {"fragment", ""},
                                                    {"index", nullptr},
                                                    {"openable", false},
                                                    {"blocked", nullptr},
                                                    {"resolved", ""}}));

  auto file = invoke_command(host, "open_local", Json{{"path", dir.at("d/p.png")}});
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_TRUE(file.value().is_null());
  // A Markdown file is refused with a message to open it in the viewer. The list checked below
  // holds only the image, so the refusal came before the host callback.
  auto refused = invoke_command(host, "open_local", Json{{"path", md}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "应在查看器中打开: " + md);
  EXPECT_EQ(opened_files, std::vector<std::string>{dir.at("d/p.png")});

  auto window = invoke_command(host, "open_window", Json{{"path", md}});
  ASSERT_TRUE(window.ok()) << window.error();
  EXPECT_TRUE(window.value().is_null());
  // Paths travel as page text both ways: a Latin-1 name reaches the same bytes.
  const std::string latin = dir.write("caf\xE9/n.md", "n");
  // The byte 0xE9 is not valid UTF-8 here, so the path goes in as page text. The link names the
  // document itself, so the answer must be that same page text.
  auto beside = invoke_command(host, "resolve_link", Json{{"mdPath", path_to_page(latin)}, {"href", "n.md"}});
  ASSERT_TRUE(beside.ok()) << beside.error();
  EXPECT_EQ(beside.value()["path"], path_to_page(latin));
  ASSERT_TRUE(invoke_command(host, "open_window", Json{{"path", path_to_page(latin)}}).ok());
  // The host receives raw bytes, not page text: the second entry equals the name as written on
  // disk.
  EXPECT_EQ(windows, (std::vector<std::string>{md, latin}));

  // This command needs no arguments, so null is accepted.
  auto take = invoke_command(host, "take_pending_open", Json(nullptr));
  ASSERT_TRUE(take.ok());
  EXPECT_EQ(json_text(take.value()), R"(["a.md"])");
}

TEST_F(Commands, PathKindFollowsLinks) {
  TempDir dir;
  dir.write("d/a.md", "a");
  ASSERT_EQ(symlink(dir.at("d").c_str(), dir.at("to-d").c_str()), 0);
  ASSERT_EQ(symlink(dir.at("d/a.md").c_str(), dir.at("to-a").c_str()), 0);
  // The target is never created, which leaves a link that leads nowhere.
  ASSERT_EQ(symlink(dir.at("gone").c_str(), dir.at("dangling").c_str()), 0);
  // Whatever exists and is not a folder counts as a file, even the device /dev/null. A path that
  // goes on below a file, a dangling link and an empty path are all missing, which is an answer
  // and not an error.
  const std::pair<std::string, const char*> cases[] = {
      {dir.at("d"), "folder"},         {dir.at("d/"), "folder"},
      {dir.at("to-d"), "folder"},      {dir.at("d/a.md"), "file"},
      {dir.at("to-a"), "file"},        {"/dev/null", "file"},
      {dir.at("none"), "missing"},     {dir.at("dangling"), "missing"},
      {dir.at("d/a.md/x"), "missing"}, {"", "missing"},
  };
  for (const auto& [path, kind] : cases) {
    SCOPED_TRACE(path);
    auto r = invoke_command(host, "path_kind", Json{{"path", path_to_page(path)}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(json_text(r.value()), json_text(Json{{"kind", kind}}));
  }
  const std::string latin = dir.mkdir("caf\xE9");
  EXPECT_EQ(invoke_command(host, "path_kind", Json{{"path", path_to_page(latin)}}).value()["kind"], "folder");
  EXPECT_EQ(invoke_command(host, "path_kind", Json{{"path", 1}}).error(),
            "invalid argument `path` for command `path_kind`: expected a string");
}

// The open folder widens a document's boundary only for a document the page opened within it,
// and only to the folder the host listed: never to a root the page merely names.
TEST_F(Commands, ReadAssetUsesTheOpenFolderOnlyWhenOpenedWithinIt) {
  TempDir dir;
  const std::string md = dir.write("book/docs/guide.md", "g");
  dir.write("book/images/x.png", "X");
  // The image lies in book/images, outside the document's own folder book/docs, so it can be read
  // only if the boundary widens to book.
  const Json plain{{"mdPath", md}, {"relPath", "../images/x.png"}};
  // Copies the plain arguments before adding the root, so plain itself stays without one for the
  // later calls.
  auto within = [&](const std::string& root) {
    Json args = plain;
    args["folderRoot"] = root;
    return args;
  };
  constexpr const char* kOutside = "资源不在当前文档目录范围内";
  EXPECT_EQ(invoke_command(host, "read_asset", plain).error(), kOutside);
  EXPECT_EQ(invoke_command(host, "read_asset", within(dir.at("book"))).error(), kOutside);  // nothing open
  // From here on the host has a listed folder; the same request made above, naming book, now
  // succeeds below.
  host.folder_root = dir.at("book");
  EXPECT_EQ(invoke_command(host, "read_asset", plain).error(), kOutside);  // opened before the folder
  // Neither a root above the listed folder nor one inside it will do, though both contain the
  // image. The named root has to be the listed one.
  EXPECT_EQ(invoke_command(host, "read_asset", within("/")).error(), kOutside);
  EXPECT_EQ(invoke_command(host, "read_asset", within(dir.at("book/images"))).error(), kOutside);
  auto r = invoke_command(host, "read_asset", within(dir.at("book")));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value()["data_url"], "data:image/png;base64,WA==");
  Json bad = plain;
  // The argument may be left out, as in plain, but when present it must be a string.
  bad["folderRoot"] = 1;
  EXPECT_EQ(invoke_command(host, "read_asset", bad).error(),
            "invalid argument `folderRoot` for command `read_asset`: expected a string");
}

// A chapter linked by its HTML name is its Markdown only within the folder the host listed.
TEST_F(Commands, ResolvesAChapterByItsHtmlNameOnlyInTheListedFolder) {
  TempDir dir;
  const std::string md = dir.write("book/SUMMARY.md", "s");
  dir.write("book/intro.md", "i");
  const auto kind = [&](const std::string& root) {
    Json args{{"mdPath", md}, {"href", "intro.html"}};
    // An empty root leaves the argument out altogether, which stands for a document opened outside
    // any folder.
    if (!root.empty()) args["folderRoot"] = root;
    return invoke_command(host, "resolve_link", args).value()["kind"].get<std::string>();
  };
  EXPECT_EQ(kind(dir.at("book")), "missing");  // nothing listed yet
  host.folder_root = dir.at("book");
  EXPECT_EQ(kind(""), "missing");
  // The parent directory contains the book but is not the folder the host listed, so intro.html
  // stays missing.
  EXPECT_EQ(kind(dir.path()), "missing");
  EXPECT_EQ(kind(dir.at("book")), "markdown");
}

// Success gives exit code 0, the result on standard output and nothing on standard error. Failure
// gives exit code 1, nothing on standard output and the error text with a newline on standard
// error.
TEST(QuexInvoke, PrintsResultsAndErrors) {
  TempDir dir;
  const std::string md = dir.write("n.md", "# N");
  // The length of 16 is explicit because the data holds zero bytes, at which a plain literal would
  // end. The contents are the start of a PNG under a Markdown name, so the refusal below rests on
  // the bytes and not the extension.
  const std::string png = dir.write("pic.md", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
  const Json args{{"path", md}};

  auto ok = testing::run_invoke("read_markdown", json_text(args));
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(Json::parse(ok.out)["content"], "# N");
  EXPECT_EQ(ok.err, "");

  const struct {
    std::string command, args, err;
  } failures[] = {
      {"read_markdown", json_text(Json{{"path", dir.at("none.md")}}),
       "无法读取文件: No such file or directory (os error 2)\n"},
      {"read_markdown", json_text(Json{{"path", png}}), "不是文本文件: " + png + "\n"},
      {"read_asset", json_text(Json{{"mdPath", md}, {"relPath", "../x.png"}}), "资源不在当前文档目录范围内\n"},
      {"open_external", R"({"url":"file:///etc/passwd"})", "已阻止非白名单协议链接: file:///etc/passwd\n"},
      {"read_markdown", "{}", "invalid argument `path` for command `read_markdown`: expected a string\n"},
      {"nope", "{}", "unknown command: nope\n"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.command + " " + f.args);
    auto r = testing::run_invoke(f.command, f.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, f.err);
  }

  auto kind = testing::run_invoke("path_kind", json_text(Json{{"path", dir.path()}}));
  EXPECT_EQ(kind.exit_code, 0);
  EXPECT_EQ(kind.out, "{\"kind\":\"folder\"}\n");

  // Empty argument text is accepted here, and the tool starts with nothing queued, so it prints an
  // empty list.
  auto pending = testing::run_invoke("take_pending_open", "");
  EXPECT_EQ(pending.exit_code, 0);
  EXPECT_EQ(pending.out, "[]\n");
}

}  // namespace
}  // namespace quex
