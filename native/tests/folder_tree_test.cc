// Listing a folder's documents: what is left out, the order, links, the limits, the JSON.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "folder_tree.hh"
#include "json_text.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::TempDir;

// The tree in order, one line per node below the root: its path relative to the root, with a
// "/" after folders. Also checks that each node's name is the last part of its path.
void flatten(const FolderNode& node, const std::string& root, std::vector<std::string>& out) {
  for (const FolderNode& kid : node.children) {
    EXPECT_EQ(kid.path.substr(0, node.path.size() + 1), node.path + "/");
    EXPECT_EQ(kid.path.substr(node.path.size() + 1), kid.name);
    out.push_back(kid.path.substr(root.size() + 1) + (kid.is_folder ? "/" : ""));
    if (kid.is_folder) {
      flatten(kid, root, out);
    } else {
      EXPECT_TRUE(kid.children.empty());
    }
  }
}

std::vector<std::string> lines(const FolderTree& tree) {
  std::vector<std::string> out;
  flatten(tree.root, tree.root.path, out);
  return out;
}

std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i) + ".md");
  return out;
}

struct Link {
  std::string at;      // relative to the root
  std::string target;  // as written in the link
};

struct TreeCase {
  const char* name;
  std::vector<std::string> files;  // relative to the root; a trailing "/" makes an empty folder
  std::vector<Link> links;
  FolderTreeLimits limits;
  std::vector<std::string> expected;
  bool cut_entries = false;
  bool cut_depth = false;
  bool cut_folders = false;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

class FolderTreeListing : public ::testing::TestWithParam<TreeCase> {};

TEST_P(FolderTreeListing, ListsWhatAReaderWants) {
  const TreeCase& c = GetParam();
  TempDir dir;
  const std::string root = dir.mkdir("root");
  for (const std::string& f : c.files) {
    if (f.ends_with("/")) dir.mkdir("root/" + f);
    else dir.write("root/" + f, "# x\n");
  }
  for (const Link& l : c.links) ASSERT_EQ(symlink(l.target.c_str(), (root + "/" + l.at).c_str()), 0) << l.at;

  auto r = list_markdown_tree(root, c.limits);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().root.path, root);
  EXPECT_EQ(r.value().root.name, "root");
  EXPECT_TRUE(r.value().root.is_folder);
  EXPECT_EQ(lines(r.value()), c.expected);
  EXPECT_EQ(r.value().cut_entries, c.cut_entries);
  EXPECT_EQ(r.value().cut_depth, c.cut_depth);
  EXPECT_EQ(r.value().cut_folders, c.cut_folders);
}

const TreeCase kTreeCases[] = {
    {"HiddenAndNodeModulesLeftOut",
     {".hidden.md", ".git/HEAD.md", "node_modules/pkg/readme.md", "docs/node_modules/x.md", "a.md"},
     {},
     {},
     {"a.md"}},
    {"ExtensionsInAnyCase",
     {"a.MD", "b.Markdown", "c.mdown", "d.MKD", "e.txt", "f.TXT", "g.html", "h.mdx", "md", "i.md.bak", "README", "j.",
      "k.md/"},
     {},
     {},
     {"a.MD", "b.Markdown", "c.mdown", "d.MKD", "e.txt", "f.TXT"}},
    {"FoldersWithoutDocumentsLeftOut",
     {"empty/", "images/a.png", "deep/er/x.md", "deep/none/y.png", "deep/none/z/", "mixed/z.md", "mixed/sub/"},
     {},
     {},
     {"deep/", "deep/er/", "deep/er/x.md", "mixed/", "mixed/z.md"}},
    {"FoldersFirstThenFiles",
     {"b.md", "a/x.md", "C/y.md", "0.md"},
     {},
     {},
     {"a/", "a/x.md", "C/", "C/y.md", "0.md", "b.md"}},
    {"Links",
     {"a/x.md", "../outside/o.md"},
     {{"a/b", "../a"},                // loop back to its own folder
      {"self", "."},                  // loop back to the root
      {"s", "a"},                     // another way into a; inside it, b loops to s itself
      {"t", "a"},                     // a second link to a: a is listed once more at most
      {"out", "../outside"},          // a folder outside the root
      {"out.md", "../outside/o.md"},  // a document outside the root
      {"up.md", "../root/a/x.md"},    // inside, though written through the parent
      {"link.md", "a/x.md"},          // a document by another name
      {"notes", "a/x.md"},            // a document under a name that is not one
      {"gone.md", "missing.md"},      // dangling
      {"gone", "missing"}},
     {},
     {"a/", "a/x.md", "s/", "s/x.md", "link.md", "up.md"}},
    {"LinksIntoEachOther",
     {"a/x.md", "b/y.md"},
     {{"a/to_b", "../b"}, {"a/to_b_too", "../b"}, {"b/to_a", "../a"}, {"l1", "a"}, {"l2", "a"}},
     {},
     {"a/", "a/to_b/", "a/to_b/y.md", "a/x.md", "b/", "b/y.md", "l1/", "l1/x.md"}},
    {"FolderLimitCountsEmptyFolders",
     {"e1/", "e2/", "e3/", "e4/", "e5/", "z.md"},
     {},
     {.max_folders = 3},
     {"z.md"},
     false,
     false,
     true},
    {"FolderLimitKeepsTheFirstInOrder",
     {"e1/", "e2/", "e3/", "e4/", "e5/x.md", "f/y.md"},
     {},
     {.max_folders = 6},
     {"e5/", "e5/x.md"},
     false,
     false,
     true},
    {"FolderLimitReachedExactlyIsNoCut", {"e1/", "e2/x.md"}, {}, {.max_folders = 3}, {"e2/", "e2/x.md"}},
    {"EntryLimitKeepsTheFirstInOrder", numbered("f", 1, 30), {}, {.max_entries = 10}, numbered("f", 1, 10), true},
    {"EntryLimitReachedExactlyIsNoCut", numbered("f", 1, 10), {}, {.max_entries = 10}, numbered("f", 1, 10)},
    {"EntryLimitKeepsShallowDocumentsFirst",
     {"a/1.md", "a/2.md", "b/3.md", "b/4.md", "top.md"},
     {},
     {.max_entries = 3},
     {"a/", "a/1.md", "a/2.md", "top.md"},
     true},
    {"DepthLimitCuts",
     {"1.md", "d1/2.md", "d1/d2/3.md", "d1/d2/d3/4.md"},
     {},
     {.max_depth = 2},
     {"d1/", "d1/d2/", "d1/d2/3.md", "d1/2.md", "1.md"},
     false,
     true},
    {"DepthLimitZeroListsTheRootOnly", {"1.md", "d1/2.md"}, {}, {.max_depth = 0}, {"1.md"}, false, true},
    {"DepthLimitReachedExactlyIsNoCut",
     {"1.md", "d1/2.md", "d1/d2/3.md"},
     {},
     {.max_depth = 2},
     {"d1/", "d1/d2/", "d1/d2/3.md", "d1/2.md", "1.md"}},
    // Lower-cased, digit runs by value (past 64 bits too), then byte order for what is left equal.
    {"FileManagerOrder",
     {"chapter10.md",
      "chapter2.md",
      "Chapter1.md",
      "chapter02.md",
      "B.md",
      "a.md",
      "c.md",
      "A.md",
      "x100.md",
      "x9.md",
      "x10.md",
      "file1.md",
      "file.md",
      "n100000000000000000000.md",
      "n99999999999999999999.md",
      "v1.10.md",
      "v1.9.md",
      "10.md",
      "9.md",
      "_.md",
      "Ärger.md",
      "zz.md"},
     {},
     {},
     {"9.md",
      "10.md",
      "_.md",
      "A.md",
      "a.md",
      "B.md",
      "c.md",
      "Chapter1.md",
      "chapter02.md",
      "chapter2.md",
      "chapter10.md",
      "file.md",
      "file1.md",
      "n99999999999999999999.md",
      "n100000000000000000000.md",
      "v1.9.md",
      "v1.10.md",
      "x9.md",
      "x10.md",
      "x100.md",
      "zz.md",
      "Ärger.md"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, FolderTreeListing, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderTree, RootThatCannotBeListed) {
  TempDir dir;
  const std::string file = dir.write("a.md", "x");
  const std::string locked = dir.mkdir("locked");
  chmod(locked.c_str(), 0);
  const struct {
    std::string root;
    std::string error;
    bool needs_permissions;  // root reads every folder, so a locked one proves nothing there
  } cases[] = {
      {dir.at("missing"), "无法读取文件夹: " + dir.at("missing"), false},
      {file, "不是文件夹: " + file, false},
      {locked, "无法读取文件夹: " + locked, true},
  };
  for (const auto& c : cases) {
    if (c.needs_permissions && geteuid() == 0) continue;
    auto r = list_markdown_tree(c.root);
    ASSERT_FALSE(r.ok()) << c.root;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(FolderTree, UnreadableSubfolderIsLeftOut) {
  // Root reads every folder whatever its permissions, so there is nothing to check as root.
  if (geteuid() == 0) GTEST_SKIP() << "running as root";
  TempDir dir;
  dir.write("root/a.md", "x");
  dir.write("root/locked/b.md", "x");
  chmod(dir.at("root/locked").c_str(), 0);
  auto r = list_markdown_tree(dir.at("root"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(lines(r.value()), std::vector<std::string>{"a.md"});
}

TEST(FolderTree, FoldersReadNearestTheRootFirst) {
  TempDir dir;
  const std::string root = dir.mkdir("root");
  for (const char* f : {"b/", "a/x/deeper/", ".git/", "node_modules/m/", "img/"}) dir.mkdir(std::string("root/") + f);
  dir.write("root/a/y.md", "y");
  const struct {
    unsigned depth;
    std::vector<std::string> want;  // relative to the root
  } cases[] = {
      {20, {"", "/a", "/b", "/img", "/a/x", "/a/x/deeper"}},
      {1, {"", "/a", "/b", "/img"}},
      {0, {""}},
  };
  for (const auto& c : cases) {
    auto r = list_markdown_tree(root, {.max_depth = c.depth});
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<std::string> want;
    for (const std::string& w : c.want) want.push_back(root + w);
    EXPECT_EQ(r.value().folders_read, want) << c.depth;
  }
}

TEST(FolderTree, TrailingSlashesAreDropped) {
  TempDir dir;
  dir.write("root/sub/a.md", "x");
  auto r = list_markdown_tree(dir.at("root//"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().root.path, dir.at("root"));
  EXPECT_EQ(lines(r.value()), (std::vector<std::string>{"sub/", "sub/a.md"}));
}

TEST(FolderTree, JsonShapeAndPathsNotUtf8) {
  TempDir dir;
  const std::string root = dir.mkdir("r");
  dir.write("r/sub/caf\xE9.md", "x");
  dir.write("r/a.md", "x");
  auto r = list_markdown_tree(root);
  ASSERT_TRUE(r.ok()) << r.error();
  // The Latin-1 byte 0xE9 travels as U+10FFE9, which the page can hand back.
  const std::string cafe = "caf\xF4\x8F\xBF\xA9.md";
  EXPECT_EQ(json_text(to_json(r.value())), "{\"root\":\"" + root + "\",\"entries\":[[\"sub\",[\"" + cafe +
                                               "\"]],\"a.md\"],"
                                               "\"cut_entries\":false,\"cut_depth\":false,\"cut_folders\":false}");
}

// Ten folders, each with links to all the others: every path through them is a different
// listing, so following each link wherever it appears would walk 9^20 folders.
TEST(FolderTree, FanOfLinksListsEachFolderTwiceAtMost) {
  TempDir dir;
  const std::string root = dir.mkdir("root");
  for (int i = 0; i < 10; ++i) dir.write("root/d" + std::to_string(i) + "/doc.md", "");
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      if (i != j) {
        const std::string at = root + "/d" + std::to_string(i) + "/to" + std::to_string(j);
        ASSERT_EQ(symlink(("../d" + std::to_string(j)).c_str(), at.c_str()), 0);
      }
  auto r = list_markdown_tree(root);
  ASSERT_TRUE(r.ok()) << r.error();
  // The root, the ten folders, and each of them once through the first link to it.
  EXPECT_EQ(r.value().folders_read.size(), 21u);
  const std::vector<std::string> listed = lines(r.value());
  EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const std::string& l) { return l.ends_with("/doc.md"); }),
            20);
  EXPECT_FALSE(r.value().cut_folders || r.value().cut_depth || r.value().cut_entries);
}

// The system's own trees: vast, full of links, some endless through links. They end at the
// folder limit.
TEST(FolderTree, SystemTreesEndAtTheLimit) {
  for (const char* root : {"/proc", "/sys"}) {
    if (access(root, R_OK) != 0) continue;
    auto r = list_markdown_tree(root);
    ASSERT_TRUE(r.ok()) << root << ": " << r.error();
    EXPECT_LE(r.value().folders_read.size(), FolderTreeLimits{}.max_folders) << root;
  }
}

TEST(FolderTree, TwentyThousandDocumentsInTwoThousandFolders) {
  TempDir dir;
  const std::string root = dir.mkdir("root");
  for (int f = 0; f < 2000; ++f) {
    const std::string folder = "root/part" + std::to_string(f) + "/doc";
    for (int d = 0; d < 10; ++d) dir.write(folder + std::to_string(d) + ".md", "");
  }
  auto r = list_markdown_tree(root);
  ASSERT_TRUE(r.ok()) << r.error();
  const FolderTree& t = r.value();
  EXPECT_FALSE(t.cut_entries);
  EXPECT_FALSE(t.cut_depth);
  ASSERT_EQ(t.root.children.size(), 2000u);
  size_t docs = 0;
  for (size_t f = 0; f < t.root.children.size(); ++f) {
    EXPECT_EQ(t.root.children[f].name, "part" + std::to_string(f));
    for (const FolderNode& doc : t.root.children[f].children) docs += !doc.is_folder;
  }
  EXPECT_EQ(docs, 20000u);
}

}  // namespace
}  // namespace quex
