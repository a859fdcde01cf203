// The open folder's watch: which events count, chunked installation, and real GIO events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../src/shell/folder_watch.hh"
#include "folder_tree.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::TempDir;

// Exercises the folder watch at three levels: which events and names count, how monitors are
// installed in idle steps, and what real file changes report. Nothing in the later tests advances
// by itself: they turn the default GLib main context, directly or through spin_until, because
// installation and reports arrive there. The disk fixture lists a small tree, hands its folders to
// the watch and waits until installation ends before a case touches the disk. Its callback gathers
// reported roots in a vector that the test clears before each change and polls after it.
TEST(FolderWatchEvents, OnlyEntriesComingAndGoingCount) {
  const std::pair<GFileMonitorEvent, ChangeSide> cases[] = {
      {G_FILE_MONITOR_EVENT_CREATED, ChangeSide::came},
      {G_FILE_MONITOR_EVENT_MOVED_IN, ChangeSide::came},
      {G_FILE_MONITOR_EVENT_DELETED, ChangeSide::gone},
      {G_FILE_MONITOR_EVENT_MOVED_OUT, ChangeSide::gone},
      {G_FILE_MONITOR_EVENT_RENAMED, ChangeSide::both},
      {G_FILE_MONITOR_EVENT_CHANGED, ChangeSide::none},
      {G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT, ChangeSide::none},
      {G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED, ChangeSide::none},
  };
  for (const auto& [event, side] : cases) EXPECT_EQ(change_side(event), side) << event;
}

// The folder flag decides as much as the name: "odd.png" matters as a folder, since documents may
// lie in it, while "img.png" as a file does not. Extensions match in any case.
TEST(FolderWatchEvents, EntriesTheListingCouldShow) {
  const struct {
    const char* name;
    bool folder, matters;
  } cases[] = {
      {"a.md", false, true},     {"B.MARKDOWN", false, true},   {"notes.txt", false, true}, {"chapter", true, true},
      {"img.png", false, false}, {"4913", false, false},        {"a.md~", false, false},    {".a.md.swp", false, false},
      {".git", true, false},     {"node_modules", true, false}, {"odd.png", true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(entry_matters(c.name, c.folder), c.matters) << c.name;
}

// Runs the default main context until `done` or, as a guard against a hang, a generous while.
template <class F>
bool spin_until(F done) {
  // 1000 rounds with a 10 ms sleep bound the wait at roughly ten seconds plus the time spent in
  // callbacks.
  for (int i = 0; i < 1000 && !done(); ++i) {
    // FALSE keeps the iteration from blocking, so the inner loop drains what is ready and returns
    // to test `done`.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!done()) usleep(10000);
  }
  return done();
}

std::vector<std::string> folders_under(const TempDir& dir, const std::string& prefix, int n) {
  // The root comes first, so a slice from the front keeps it: the first 50 entries are the root
  // and f0 to f48.
  std::vector<std::string> out{dir.mkdir(prefix)};
  for (int i = 0; i < n; ++i) out.push_back(dir.mkdir(prefix + "/f" + std::to_string(i)));
  return out;
}

TEST(FolderWatch, InstallsInChunksUpToTheCapAndKeepsWhatIsStillListed) {
  TempDir dir;
  const std::vector<std::string> folders = folders_under(dir, "root", 449);  // 450 with the root
  FolderWatch watch([](const std::string&) {}, {.max_monitors = 300, .per_idle = 100});
  watch.watch(dir.at("root"), folders);
  EXPECT_EQ(watch.monitors(), 0u);  // nothing on the caller's turn of the loop
  EXPECT_TRUE(watch.installing());
  ASSERT_TRUE(g_main_context_iteration(nullptr, FALSE));
  EXPECT_EQ(watch.monitors(), 100u);
  ASSERT_TRUE(spin_until([&] { return !watch.installing(); }));
  EXPECT_EQ(watch.monitors(), 300u);

  // A relisting that lost folders drops their monitors at once and installs nothing.
  watch.watch(dir.at("root"), std::vector<std::string>(folders.begin(), folders.begin() + 50));
  // All 50 already have monitors, because the 300 installed were taken from the front of the list.
  EXPECT_EQ(watch.monitors(), 50u);
  EXPECT_FALSE(watch.installing());
  watch.stop();
  EXPECT_EQ(watch.monitors(), 0u);
}

class FolderWatchEventsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("root/a.md", "a");
    dir.mkdir("root/empty");
    dir.write("root/sub/b.md", "b");
    auto tree = list_markdown_tree(dir.at("root"));
    ASSERT_TRUE(tree.ok());
    watch.watch(dir.at("root"), tree.value().folders_read);
    // A change made before its folder has a monitor would raise no event.
    ASSERT_TRUE(spin_until([&] { return !watch.installing(); }));
    ASSERT_EQ(watch.monitors(), 3u);
  }
  TempDir dir;
  std::vector<std::string> roots;
  // Declared last and so destroyed first, while the `roots` its callback writes to still exists.
  FolderWatch watch{[this](const std::string& root) { roots.push_back(root); }, {.debounce_ms = 50}};
};

TEST_F(FolderWatchEventsOnDisk, EachKindOfChangeReportsTheRoot) {
  const struct {
    const char* what;
    std::function<void(const TempDir&)> change;
  } cases[] = {
      {"document in a folder with none", [](const TempDir& d) { d.write("root/empty/new.md", "n"); }},
      {"document renamed",
       [](const TempDir& d) { ASSERT_EQ(std::rename(d.at("root/a.md").c_str(), d.at("root/c.md").c_str()), 0); }},
      {"document deleted", [](const TempDir& d) { ASSERT_EQ(unlink(d.at("root/sub/b.md").c_str()), 0); }},
      {"folder created", [](const TempDir& d) { d.mkdir("root/fresh"); }},
      {"document moved in",
       [](const TempDir& d) {
         // Written beside the watched root, so that only the rename into it can be reported.
         const std::string outside = d.write("elsewhere.md", "e");
         ASSERT_EQ(std::rename(outside.c_str(), d.at("root/in.md").c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases run in order on one tree, so reports gathered so far are dropped before the next
    // change.
    roots.clear();
    c.change(dir);
    ASSERT_TRUE(spin_until([&] { return !roots.empty(); }));
    EXPECT_EQ(roots[0], dir.at("root"));
  }
}

}  // namespace
}  // namespace quex
