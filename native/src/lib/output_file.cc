// Export files are made whole beside their name and renamed into place, so a planted link or
// a second hard link never sends the bytes anywhere the reader did not name.
#include "output_file.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "os_error.hh"

namespace quex {
namespace {

namespace fs = std::filesystem;

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool is_stream(const struct stat& st) { return !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode); }

fs::path folder_of(const std::string& path) {
  const fs::path dir = fs::path(path).parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// The kernel's own folders: nothing is ever created or renamed there (as root, replacing
// /dev/stdout would swap the link for a file).
bool in_system_folder(const std::string& path) {
  std::error_code ec;
  const std::string dir = fs::canonical(folder_of(path), ec).string();
  if (ec) return false;
  return dir == "/dev" || dir == "/proc" || dir.starts_with("/proc/");
}

Result<bool> fail(int err) { return Failure{describe_os_error(err)}; }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A device or pipe already exists: opened without creating it; a regular file reached this way
// (/dev/stdout redirected to a file) is written from its start. A disk is never written to.
Result<bool> write_stream(const std::string& path, std::string_view bytes) {
  struct stat target {};
  if (stat(path.c_str(), &target) == 0 && S_ISBLK(target.st_mode)) return Failure{"it is a disk device"};
  Fd f{open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)};
  if (f.fd < 0) return fail(errno);
  struct stat st {};
  if (fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(f.fd, 0) != 0) return fail(errno);
  if (!write_all(f.fd, bytes)) return fail(errno);
  const int fd = f.fd;
  f.fd = -1;
  return close(fd) == 0 ? Result<bool>(true) : fail(errno);
}

// A name no one else is using, created by us alone: the 0666 mode leaves the rest to the umask,
// as for any new file.
Result<std::string> create_temporary(const fs::path& dir, int& fd) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".quex-%08x%04x.tmp", random(), random() & 0xFFFF);
    const std::string path = (dir / name).string();
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return path;
    if (errno != EEXIST) return Failure{describe_os_error(errno)};
  }
  return Failure{describe_os_error(EEXIST)};
}

Result<bool> write_replacing(const std::string& path, std::string_view bytes) {
  int fd = -1;
  const Result<std::string> temporary = create_temporary(folder_of(path), fd);
  if (!temporary.ok()) return Failure{temporary.error()};
  const std::string& tmp = temporary.value();
  bool ok = write_all(fd, bytes) && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(tmp.c_str(), path.c_str()) == 0) return true;
  if (ok) err = errno;
  unlink(tmp.c_str());
  return fail(err);
}

Result<bool> write_standard_output(std::string_view bytes) {
  std::fflush(stdout);
  if (!write_all(STDOUT_FILENO, bytes)) return fail(errno);
  return true;
}

// /dev/stdout, /dev/fd/1 or a file standard output is redirected to: written through the open
// descriptor, which keeps the caller's position and append mode.
bool is_standard_output(const std::string& path) {
  struct stat out {
  }, st{};
  return fstat(STDOUT_FILENO, &out) == 0 && stat(path.c_str(), &st) == 0 && same_inode(out, st);
}

}  // namespace

OutputKind output_kind(const std::string& path) {
  if (path == kStandardOutput || is_standard_output(path)) return OutputKind::standard_output;
  // A link is replaced even when it leads to a device or a pipe: one planted beside a document
  // ("report.pdf -> /dev/sda") must not take the export there.
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && is_stream(st)) return OutputKind::stream;
  return in_system_folder(path) ? OutputKind::stream : OutputKind::replaced;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && same_inode(sa, sb);
}

Result<bool> write_output(const std::string& path, std::string_view bytes) {
  switch (output_kind(path)) {
    case OutputKind::standard_output: return write_standard_output(bytes);
    case OutputKind::stream: return write_stream(path, bytes);
    case OutputKind::replaced: break;
  }
  return write_replacing(path, bytes);
}

}  // namespace quex
