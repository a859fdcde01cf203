// The file watcher, with real files, at a short interval and once at the program's own;
// assertions are on the events seen.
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

// A tenth of the program's timing: the table waits on counted polls, never on the clock, so
// only its speed depends on the interval.
constexpr WatchTiming kQuick{50ms, 30ms};

class WatchFile : public ::testing::Test {
 protected:
  // The callbacks use this object's mutex and events. Raising the generation makes the running
  // watchers stale, and the wait lets them finish before those members are destroyed.
  ~WatchFile() override {
    ++gen.value;
    wait_for_watchers(0);
  }

  void watch(const std::string& path, WatchTiming timing = kQuick) {
    watch_file(
        gen, path,
        [this](const std::string& p) {
          std::lock_guard lock(mutex);
          events.push_back(p);
        },
        timing);
  }

  // Returns a copy made under the lock, so assertions work on a list that cannot change beneath
  // them.
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return events;
  }

  // Waits up to five seconds for the number of running watchers to drop to `n`.
  int wait_for_watchers(int n) {
    for (int i = 0; i < 500 && gen.live.load() > n; ++i) std::this_thread::sleep_for(10ms);
    return gen.live.load();
  }

  // Waits up to five seconds for the watchers to make `n` more polls. After two, the one
  // watcher left has looked at the file at least once since the call.
  void polls(uint64_t n) {
    const uint64_t until = gen.polls.load() + n;
    for (int i = 0; i < 500 && gen.polls.load() < until; ++i) std::this_thread::sleep_for(10ms);
  }

  // Once only the newest watcher runs and it has taken the file's time as its baseline.
  void settled() {
    wait_for_watchers(1);
    polls(1);
  }

  // Puts `bytes` at `rel` with the last-write time `sec` in one step, as an atomic save does:
  // no poll can see the file with another time first.
  std::string save_as(const std::string& rel, const std::string& bytes, long long sec) {
    const std::string staged = dir.write(rel + ".staged", bytes);
    set_mtime(staged, sec);
    const std::string target = dir.at(rel);
    std::filesystem::rename(staged, target);
    return target;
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
  const std::string f = save_as("a.md", "1", t0);
  watch(f);
  settled();
  set_mtime(f, t0 + 1);
  polls(2);
  EXPECT_EQ(seen(), std::vector<std::string>{f});
  polls(2);
  EXPECT_EQ(seen(), std::vector<std::string>{f});
}

// The one case at the program's own interval, in real time.
TEST_F(WatchFile, AtTheProgramsIntervalAChangeIsReportedWithinASecond) {
  const std::string f = save_as("a.md", "1", t0);
  watch(f, WatchTiming{});
  std::this_thread::sleep_for(800ms);  // past the first poll (the baseline)
  set_mtime(f, t0 + 1);
  std::this_thread::sleep_for(1000ms);
  EXPECT_EQ(seen(), std::vector<std::string>{f});
}

TEST_F(WatchFile, SaveBeforeTheFirstPollIsAbsorbed) {
  const std::string f = save_as("a.md", "1", t0);
  watch(f);
  set_mtime(f, t0 + 1);
  polls(3);
  EXPECT_TRUE(seen().empty());
}

TEST_F(WatchFile, SavesBetweenTwoPollsGiveOneEventAndSpacedSavesTwo) {
  const std::string f = save_as("a.md", "1", t0);
  watch(f);
  settled();
  set_mtime(f, t0 + 1);
  set_mtime(f, t0 + 2, 5'000'000);
  polls(2);
  EXPECT_EQ(seen().size(), 1u);
  set_mtime(f, t0 + 3);
  polls(2);
  EXPECT_EQ(seen().size(), 2u);
}

TEST_F(WatchFile, SameTimeToTheMillisecondIsNoChange) {
  const std::string f = dir.write("a.md", "1");
  set_mtime(f, t0, 5'000'000);
  watch(f);
  settled();
  set_mtime(f, t0, 5'900'000);  // differs below a millisecond only
  polls(2);
  EXPECT_TRUE(seen().empty());
}

TEST_F(WatchFile, ANewWatchRetiresTheOldOne) {
  const std::string a = save_as("a.md", "a", t0), b = save_as("b.md", "b", t0);
  watch(a);
  polls(1);
  watch(b);
  EXPECT_EQ(wait_for_watchers(1), 1);
  settled();
  set_mtime(a, t0 + 1);
  set_mtime(b, t0 + 1);
  polls(2);
  EXPECT_EQ(seen(), std::vector<std::string>{b});
}

TEST_F(WatchFile, WatchingTheSameFileTwiceLeavesOneWatcher) {
  const std::string f = save_as("a.md", "1", t0);
  watch(f);
  watch(f);
  settled();
  set_mtime(f, t0 + 1);
  polls(2);
  EXPECT_EQ(seen().size(), 1u);
  EXPECT_EQ(wait_for_watchers(1), 1);
}

TEST_F(WatchFile, DeletionIsReportedRecreationIsNotTheNextChangeIs) {
  const std::string f = save_as("a.md", "1", t0);
  watch(f);
  settled();
  std::filesystem::remove(f);
  polls(2);
  EXPECT_EQ(seen().size(), 1u);
  save_as("a.md", "2", t0 + 5);
  polls(2);
  EXPECT_EQ(seen().size(), 1u);
  set_mtime(f, t0 + 6);
  polls(2);
  EXPECT_EQ(seen().size(), 2u);
}

TEST_F(WatchFile, MissingFileIsWatchedUntilItAppearsAndChanges) {
  const std::string f = dir.at("later.md");
  watch(f);
  polls(2);
  save_as("later.md", "x", t0);
  polls(2);
  EXPECT_TRUE(seen().empty());
  set_mtime(f, t0 + 1);
  polls(2);
  EXPECT_EQ(seen(), std::vector<std::string>{f});
}

TEST_F(WatchFile, AThousandCallsLeaveOneWatcher) {
  const std::string f = dir.write("a.md", "1");
  for (int i = 0; i < 1000; ++i) watch(f);
  EXPECT_EQ(gen.value.load(), 1000u);
  EXPECT_EQ(wait_for_watchers(1), 1);
}

TEST(QuexInvokeWatch, PrintsEachChangeAsALine) {
  TempDir dir;
  const std::string f = dir.write("w.md", "1");
  set_mtime(f, t0);
  const std::string out = dir.at("out.txt");
  const std::string cmd =
      std::string(QUEX_INVOKE_PATH) + " watch_file '{\"path\":\"" + f + "\"}' > " + out + " 2>&1 & echo $!";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  int pid = 0;
  ASSERT_EQ(fscanf(p, "%d", &pid), 1);
  pclose(p);
  std::this_thread::sleep_for(900ms);
  set_mtime(f, t0 + 1);
  std::this_thread::sleep_for(1300ms);
  kill(pid, SIGTERM);
  std::this_thread::sleep_for(100ms);
  std::FILE* in = std::fopen(out.c_str(), "r");
  ASSERT_NE(in, nullptr);
  char buf[4096] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, in);
  std::fclose(in);
  EXPECT_EQ(std::string(buf, n), "null\n\"" + f + "\"\n");
}

}  // namespace
}  // namespace quex
