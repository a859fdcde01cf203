// Temporary folders and process helpers for the core tests.
#include "test_support.hh"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

// Gives the core tests real folders, file times and child processes to work with. TempDir and
// ChangeDir undo their work in their destructors, so a test that returns early on a failed
// assertion still cleans up. run_invoke() catches the child's two output streams in files of its
// own TempDir and reads them back after the child has ended.
extern char** environ;

namespace quex::testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "quex-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make everything removable again (tests take permissions away).
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it); it.increment(ec)) {
    // fs::permissions follows links, so changing a link would alter its target, perhaps outside
    // this folder.
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& rel, const std::string& bytes) const {
  const std::string p = at(rel);
  fs::create_directories(fs::path(p).parent_path());
  // The unnamed stream is closed at the end of this statement, so the bytes are written before the
  // path is returned.
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

std::string TempDir::mkdir(const std::string& rel) const {
  fs::create_directories(at(rel));
  return at(rel);
}

ChangeDir::ChangeDir(const std::string& dir) : old_(fs::current_path().string()) { fs::current_path(dir); }

ChangeDir::~ChangeDir() {
  std::error_code ec;
  fs::current_path(old_, ec);
}

void set_mtime(const std::string& path, long long sec, long nsec) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(sec);
  times[0].tv_nsec = nsec;
  times[1] = times[0];
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

namespace {

std::string slurp(int fd) {
  std::string out;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out;
}

}  // namespace

InvokeRun run_invoke(const std::string& command, const std::string& json_args) {
  TempDir tmp;
  // Files rather than pipes: the child can print any amount without blocking while the parent
  // waits.
  const std::string out_path = tmp.at("out"), err_path = tmp.at("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT, 0600);
  std::vector<std::string> args = {QUEX_INVOKE_PATH, command};
  if (!json_args.empty()) args.push_back(json_args);
  std::vector<char*> argv;
  // These pointers lead into `args`, which must not change until the child is started.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, QUEX_INVOKE_PATH, &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start quex-invoke");
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(open(out_path.c_str(), O_RDONLY)),
          slurp(open(err_path.c_str(), O_RDONLY))};
}

}  // namespace quex::testing
