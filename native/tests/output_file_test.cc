// The export writer: links and second names are replaced, never written through; devices and
// pipes are streamed to; a failure leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "output_file.hh"
#include "test_support.hh"

namespace quex {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Writes exports to every sort of name and looks at what is left on disk. For an ordinary name or
// a symbolic link, write_output fills a temporary file in the same folder and renames it over the
// name, so whatever the name pointed at keeps its bytes. Pipes and devices are written to
// directly, and "-" means standard output. output_kind gives the same choice without writing. The
// helpers read a file back, list a folder's names and tell a link from a file.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// symlink_status describes the link itself; status would follow it and report its target.
bool is_link(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

// Each case plants something at the output's name and returns that name; "victim" must keep
// its bytes.
struct ReplaceCase {
  const char* what;
  // Runs before the export, in a fresh folder that already holds "victim".
  std::function<std::string(const TempDir&)> plant;
};

TEST(WriteOutput, ReplacesTheNameAndNeverWhatItPointsAt) {
  const ReplaceCase cases[] = {
      {"a new file", [](const TempDir& d) { return d.at("out"); }},
      {"an existing file", [](const TempDir& d) { return d.write("out", "old bytes"); }},
      {"a link to another file",
       [](const TempDir& d) {
         fs::create_symlink(d.at("victim"), d.at("out"));
         return d.at("out");
       }},
      {"a relative link upwards",
       [](const TempDir& d) {
         fs::create_symlink("../victim", d.mkdir("sub") + "/out");
         return d.at("sub/out");
       }},
      {"a dangling link",
       [](const TempDir& d) {
         // The target does not exist, so opening the link for writing would create it. The test
         // checks afterwards that it is still absent.
         fs::create_symlink(d.at("created-by-the-link"), d.at("out"));
         return d.at("out");
       }},
      {"a second hard link of another file",
       [](const TempDir& d) {
         // Both names share one inode, so truncating "out" in place would empty the victim too. A
         // rename gives "out" an inode of its own.
         fs::create_hard_link(d.at("victim"), d.at("out"));
         return d.at("out");
       }},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("victim", "the victim's bytes");
    const std::string out = c.plant(dir);
    const std::string folder = fs::path(out).parent_path().string();
    // Listed after planting and before writing. Only the new-file row lacks "out", going from
    // {victim} to {out, victim}; for the others the insert changes nothing.
    std::set<std::string> expected = names_in(folder);
    expected.insert("out");
    const Result<bool> r = write_output(out, "exported");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(read(out), "exported");
    EXPECT_FALSE(is_link(out));
    EXPECT_EQ(read(dir.at("victim")), "the victim's bytes");
    EXPECT_FALSE(fs::exists(dir.at("created-by-the-link")));
    // The temporary file was renamed, not left beside the output.
    EXPECT_EQ(names_in(folder), expected);
  }
}

TEST(WriteOutput, NewFilesTakeTheUmask) {
  TempDir dir;
  // New files start from 0666 and lose the mask's bits: 022 leaves 0644, 077 leaves 0600.
  for (const auto& [mask, mode] : {std::pair{022, 0644}, std::pair{077, 0600}}) {
    const mode_t old = umask(static_cast<mode_t>(mask));
    // The number is printed in decimal, so 0644 gives "mode-420" and 0600 "mode-384"; separate
    // names keep the second round from replacing the first file.
    const std::string out = dir.at("mode-" + std::to_string(mode));
    const Result<bool> r = write_output(out, "x");
    // The umask belongs to the whole process. It is put back before the ASSERT, which could leave
    // the test early.
    umask(old);
    ASSERT_TRUE(r.ok()) << r.error();
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, static_cast<mode_t>(mode));
  }
}

TEST(WriteOutput, AFailureIsReportedAndLeavesNothing) {
  TempDir dir;
  dir.write("full/inside", "x");
  // A folder cannot be replaced by a file: the rename fails after the bytes were written.
  const Result<bool> over_folder = write_output(dir.at("full"), "exported");
  ASSERT_FALSE(over_folder.ok());
  EXPECT_NE(over_folder.error().find("os error"), std::string::npos) << over_folder.error();
  // Only the folder is left, so the temporary file was removed after the failed rename.
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"full"});
  // A missing parent folder is an error; it is not created.
  EXPECT_FALSE(write_output(dir.at("missing/out"), "exported").ok());
}

TEST(WriteOutput, StreamsToAPipeAndADevice) {
  TempDir dir;
  const std::string fifo = dir.at("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a pipe for writing waits for a reader, so one has to run on another thread. Its read
  // ends when the writer closes the pipe.
  std::thread reader([&] { got = read(fifo); });
  const Result<bool> r = write_output(fifo, "streamed");
  // Joined before any ASSERT can return, because destroying a thread that is still joinable ends
  // the program.
  reader.join();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(got, "streamed");
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  // A planted link to a pipe or a device is replaced like any other link, leading nowhere.
  fs::create_symlink(fifo, dir.at("link-to-pipe"));
  fs::create_symlink("/dev/null", dir.at("link-to-null"));
  for (const char* name : {"link-to-pipe", "link-to-null"}) {
    ASSERT_TRUE(write_output(dir.at(name), "replaced").ok()) << name;
    EXPECT_FALSE(is_link(dir.at(name))) << name;
    EXPECT_EQ(read(dir.at(name)), "replaced");
  }
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  // Run as root, a rename over /dev/null could succeed and put a regular file there, so its type
  // is checked afterwards.
  ASSERT_TRUE(write_output("/dev/null", "gone").ok());
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
}

TEST(WriteOutput, StandardOutputGetsTheBytes) {
  TempDir dir;
  const std::string captured = dir.at("stdout");
  const int saved = dup(STDOUT_FILENO);
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, STDOUT_FILENO);
  close(file);
  const Result<bool> r = write_output("-", "to stdout");
  // Restored before the checks, so that gtest's own messages do not end up in the captured file.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read(captured), "to stdout");
  EXPECT_FALSE(fs::exists(dir.at("-")));
}

TEST(OutputKind, SaysHowEachNameIsWritten) {
  TempDir dir;
  dir.write("file", "x");
  fs::create_symlink(dir.at("file"), dir.at("link-to-file"));
  fs::create_symlink(dir.at("nothing"), dir.at("dangling"));
  fs::create_symlink("/dev/null", dir.at("link-to-null"));
  ASSERT_EQ(mkfifo(dir.at("pipe").c_str(), 0600), 0);
  // Stays open until the loop is done, since its /proc/self/fd entry exists only that long.
  const int open_file = open(dir.at("file").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(open_file, 0);
  // Only the bare "-" is standard output; the same name inside a folder is a file. A link to
  // /dev/null is replaced, while /dev/null itself is streamed to.
  const std::pair<std::string, OutputKind> cases[] = {
      {"-", OutputKind::standard_output},
      {dir.at("-"), OutputKind::replaced},
      {dir.at("file"), OutputKind::replaced},
      {dir.at("new"), OutputKind::replaced},
      {dir.at("link-to-file"), OutputKind::replaced},
      {dir.at("dangling"), OutputKind::replaced},
      {dir.at("link-to-null"), OutputKind::replaced},
      {dir.at("pipe"), OutputKind::stream},
      {"/dev/null", OutputKind::stream},
      // Whatever standard output is (a pipe, a file): written through the open descriptor.
      {"/dev/stdout", OutputKind::standard_output},
      {"/proc/self/fd/1", OutputKind::standard_output},
      // Never created or replaced, even when it would be a regular file.
      {"/dev/not-there", OutputKind::stream},
      {"/proc/self/fd/" + std::to_string(open_file), OutputKind::stream},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(output_kind(path), kind) << path;
  close(open_file);
}

}  // namespace
}  // namespace quex
