// The file watcher, with real files and real sleeps; assertions are on the events seen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "test_support.hh"
#include "watch_file.hh"

namespace quex {
namespace {

using namespace std::chrono_literals;
using testing::set_mtime;
using testing::TempDir;

class WatchFile : public ::testing::Test {
 protected:
  // The callbacks use this object's mutex and events. Raising the generation makes the running
  // watchers stale, and the wait lets them finish before those members are destroyed.
  ~WatchFile() override {
    ++gen.value;
    wait_for_watchers(0);
  }

  void watch(const std::string& path) {
    // The callback runs on a watcher's thread, hence the lock around the list that the test thread
    // reads through seen().
    watch_file(gen, path, [this](const std::string& p) {
      std::lock_guard lock(mutex);
      events.push_back(p);
    });
  }

  // Returns a copy made under the lock, so assertions work on a list that cannot change beneath
  // them.
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return events;
  }

  // Waits up to two seconds for the number of running watchers to drop to `n`.
  int wait_for_watchers(int n) {
    // 40 rounds of 50 ms make the two seconds. The count is returned even when time runs out, so
    // the caller's assertion shows how many watchers were left.
    for (int i = 0; i < 40 && gen.live.load() > n; ++i) std::this_thread::sleep_for(50ms);
    return gen.live.load();
  }

  TempDir dir;
  // Shared by the watches of one test: value goes up with each watch_file call and so marks older
  // watchers as stale, while live counts those still running.
  WatchGen gen;
  std::mutex mutex;
  std::vector<std::string> events;
};

// A save is modelled by a new last-write time; explicit times avoid coarse clocks.
long long t0 = 1'700'000'000;

TEST_F(WatchFile, ChangeAfterTheFirstPollIsReportedOnce) {
  const std::string f = dir.write("a.md", "1");
  set_mtime(f, t0);
  watch(f);
  std::this_thread::sleep_for(800ms);  // past the first poll (the baseline)
  set_mtime(f, t0 + 1);
  std::this_thread::sleep_for(1300ms);
  // Comparing the whole list checks both the path and that there was just one event.
  EXPECT_EQ(seen(), std::vector<std::string>{f});
}

TEST_F(WatchFile, SaveBeforeTheFirstPollIsAbsorbed) {
  const std::string f = dir.write("a.md", "1");
  set_mtime(f, t0);
  watch(f);
  // No sleep before this change, on purpose: the first poll takes t0 + 1 as its baseline and has
  // nothing to compare it with.
  set_mtime(f, t0 + 1);
  std::this_thread::sleep_for(1300ms);
  EXPECT_TRUE(seen().empty());
}

TEST_F(WatchFile, SavesBetweenTwoPollsGiveOneEventAndSpacedSavesTwo) {
  const std::string f = dir.write("a.md", "1");
  set_mtime(f, t0);
  watch(f);
  std::this_thread::sleep_for(800ms);
  set_mtime(f, t0 + 1);
  // Both changes fall between two polls, which can see only the last time, so they merge into one
  // event.
  set_mtime(f, t0 + 2, 5'000'000);
  std::this_thread::sleep_for(2000ms);
  EXPECT_EQ(seen().size(), 1u);
  set_mtime(f, t0 + 3);
  std::this_thread::sleep_for(1300ms);
  EXPECT_EQ(seen().size(), 2u);
}

TEST_F(WatchFile, SameTimeToTheMillisecondIsNoChange) {
  const std::string f = dir.write("a.md", "1");
  // 5.0 ms here and 5.9 ms below both truncate to 5 ms, so the watcher sees equal times.
  set_mtime(f, t0, 5'000'000);
  watch(f);
  std::this_thread::sleep_for(800ms);
  set_mtime(f, t0, 5'900'000);  // differs below a millisecond only
  std::this_thread::sleep_for(1300ms);
  EXPECT_TRUE(seen().empty());
}

TEST_F(WatchFile, ANewWatchRetiresTheOldOne) {
  const std::string a = dir.write("a.md", "a"), b = dir.write("b.md", "b");
  set_mtime(a, t0);
  set_mtime(b, t0);
  watch(a);
  // Gives the watcher of a time to start polling, so that it is a running watcher that gets
  // replaced.
  std::this_thread::sleep_for(700ms);
  watch(b);
  std::this_thread::sleep_for(1300ms);  // the old watcher has had its last cycle
  EXPECT_EQ(wait_for_watchers(1), 1);
  // Both files change, so the missing event for a shows that its watcher is gone and not that
  // nothing happened.
  set_mtime(a, t0 + 1);
  set_mtime(b, t0 + 1);
  std::this_thread::sleep_for(1300ms);
  EXPECT_EQ(seen(), std::vector<std::string>{b});
}

TEST_F(WatchFile, WatchingTheSameFileTwiceLeavesOneWatcher) {
  const std::string f = dir.write("a.md", "1");
  set_mtime(f, t0);
  watch(f);
  watch(f);
  std::this_thread::sleep_for(800ms);
  set_mtime(f, t0 + 1);
  std::this_thread::sleep_for(1300ms);
  // Two live watchers on the file would have reported the single change twice.
  EXPECT_EQ(seen().size(), 1u);
  EXPECT_EQ(wait_for_watchers(1), 1);
}

TEST_F(WatchFile, DeletionIsReportedRecreationIsNotTheNextChangeIs) {
  const std::string f = dir.write("a.md", "1");
  set_mtime(f, t0);
  watch(f);
  std::this_thread::sleep_for(800ms);
  // Losing the file counts as a change and is reported once, not again at each poll while it stays
  // away.
  std::filesystem::remove(f);
  std::this_thread::sleep_for(1300ms);
  EXPECT_EQ(seen().size(), 1u);
  dir.write("a.md", "2");
  // The new time differs from the one before the deletion, yet it brings no event: a file that
  // comes back sets a new baseline, and t0 + 6 is the first change against it.
  set_mtime(f, t0 + 5);
  std::this_thread::sleep_for(1300ms);
  EXPECT_EQ(seen().size(), 1u);
  set_mtime(f, t0 + 6);
  std::this_thread::sleep_for(1300ms);
  EXPECT_EQ(seen().size(), 2u);
}

TEST_F(WatchFile, MissingFileIsWatchedUntilItAppearsAndChanges) {
  const std::string f = dir.at("later.md");
  // Watching a path that does not exist is allowed. When the file appears, its time becomes the
  // baseline, as after a deletion.
  watch(f);
  std::this_thread::sleep_for(1200ms);
  dir.write("later.md", "x");
  set_mtime(f, t0);
  std::this_thread::sleep_for(1300ms);
  EXPECT_TRUE(seen().empty());
  set_mtime(f, t0 + 1);
  std::this_thread::sleep_for(1300ms);
  EXPECT_EQ(seen(), std::vector<std::string>{f});
}

TEST_F(WatchFile, AThousandCallsLeaveOneWatcher) {
  const std::string f = dir.write("a.md", "1");
  for (int i = 0; i < 1000; ++i) watch(f);
  // The generation counts calls, not live watchers; the 999 superseded ones still have to notice
  // and stop.
  EXPECT_EQ(gen.value.load(), 1000u);
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(wait_for_watchers(1), 1);
}

TEST(QuexInvokeWatch, PrintsEachChangeAsALine) {
  TempDir dir;
  const std::string f = dir.write("w.md", "1");
  set_mtime(f, t0);
  const std::string out = dir.at("out.txt");
  // The shell starts the tool in the background and prints its process id, which is all that goes
  // through the pipe. The tool's own output is redirected to a file, so pclose does not wait for
  // it.
  const std::string cmd = std::string(QUEX_INVOKE_PATH) + " watch_file '{\"path\":\"" + f +
                          "\"}' > " + out + " 2>&1 & echo $!";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  int pid = 0;
  ASSERT_EQ(fscanf(p, "%d", &pid), 1);
  pclose(p);
  // Lets the tool start and take its baseline; an earlier change would be absorbed.
  std::this_thread::sleep_for(900ms);
  set_mtime(f, t0 + 1);
  std::this_thread::sleep_for(1300ms);
  // After a watch_file command the tool waits in pause() for good, so a signal has to end it. Its
  // lines are already in the file because std::endl flushes them.
  kill(pid, SIGTERM);
  std::this_thread::sleep_for(100ms);
  std::FILE* in = std::fopen(out.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char buf[4096] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, in);
  std::fclose(in);
  // "null" is the result of the command itself, printed once the watch is set up. The path follows
  // as a JSON string, hence the quotes.
  EXPECT_EQ(std::string(buf, n), "null\n\"" + f + "\"\n");
}

}  // namespace
}  // namespace quex
