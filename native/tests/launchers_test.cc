// The shell's launchers: test logs under automation, and the detached second process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../src/shell/launchers.hh"
#include "test_support.hh"

namespace quex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~EnvVar() { unsetenv(name_); }

 private:
  const char* name_;
};

// Waits until the fake program has written its last line ("end"); gives up after a generous while
// so a broken launcher fails the test instead of hanging it.
std::string wait_for_run(const std::string& out, size_t runs) {
  std::string text;
  for (int i = 0; i < 400; ++i) {
    text = slurp(out);
    size_t ends = 0;
    for (size_t at = text.find("end\n"); at != std::string::npos; at = text.find("end\n", at + 1)) ++ends;
    if (ends >= runs) break;
    usleep(25000);
  }
  return text;
}

TEST(Launchers, OwnExecutableIsTheRunningFile) {
  EXPECT_EQ(own_executable("whatever"), fs::canonical("/proc/self/exe").string());
}

TEST(Launchers, TestLogsOnlyUnderAutomation) {
  TempDir dir;
  const std::string log = dir.at("opened.log");
  {
    EnvVar env("QUEX_TEST_OPENED_LOG", log);
    const PathLauncher open = file_launcher(true);
    EXPECT_EQ(open("/x/a b.pdf"), std::nullopt);
    EXPECT_EQ(open("/x/图.png"), std::nullopt);
    EXPECT_EQ(slurp(log), "/x/a b.pdf\n/x/图.png\n");
  }
  {
    EnvVar env("QUEX_TEST_OPENED_LOG", dir.at("no/such/folder/opened.log"));
    EXPECT_EQ(file_launcher(true)("/x/a.pdf"), "cannot write " + dir.at("no/such/folder/opened.log"));
  }
}

TEST(Launchers, WindowIsASecondProcessOrALogLine) {
  TempDir dir;
  // A stand-in for this program: it writes down its arguments.
  const std::string out = dir.at("args.txt");
  const std::string fake = dir.write("fake-quex", "#!/bin/sh\nfor a; do printf '%s\\n' \"$a\" >> '" + out +
                                                      "'; done\nprintf 'end\\n' >> '" + out + "'\n");
  fs::permissions(fake, fs::perms(0755));
  const std::string doc = "/docs/my doc 图.md";
  const std::string log = dir.at("windows.log");

  {
    EnvVar env("QUEX_TEST_WINDOW_LOG", log);
    // Under automation the test log replaces the launch...
    EXPECT_EQ(window_launcher(fake, true)(doc), std::nullopt);
    EXPECT_EQ(slurp(log), doc + "\n");
    // ...and outside automation the variable is ignored: a user's click always opens a window.
    EXPECT_EQ(window_launcher(fake, false)(doc), std::nullopt);
    EXPECT_EQ(wait_for_run(out, 1), "--\n" + doc + "\nend\n");
  }
  // The automation switch is passed on as the test driver passes it: first.
  EXPECT_EQ(window_launcher(fake, true)(doc), std::nullopt);
  EXPECT_EQ(wait_for_run(out, 2), "--\n" + doc + "\nend\n--automation\n--\n" + doc + "\nend\n");
  EXPECT_EQ(slurp(log), doc + "\n");  // the log run started nothing

  // Detached: nothing is left for us to reap.
  int status = 0;
  errno = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  EXPECT_EQ(window_launcher("", false)(doc), "cannot find this program's executable");
  const std::optional<std::string> missing = window_launcher(dir.at("none"), false)(doc);
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find("none"), std::string::npos) << *missing;
}

}  // namespace
}  // namespace quex
