// Reads of regular files, whole or their first bytes, that never block on FIFOs or devices.
#include "file_io.hh"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quex {
namespace {

// A descriptor closed with its owner; moved, never copied.
struct Fd {
  int fd;
  explicit Fd(int d) : fd(d) {}
  Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// Opens `path` for reading if it is a regular file, its metadata in `r`; otherwise the
// descriptor is closed (-1) and `r` says why.
Fd open_regular(const std::string& path, FileRead& r) {
  // O_NONBLOCK so that opening a FIFO with no writer returns at once; we refuse it below.
  Fd f{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (f.fd < 0) {
    r.error = errno;
    return f;
  }
  if (fstat(f.fd, &r.meta) != 0) {
    r.meta_error = errno;
  } else if (!S_ISREG(r.meta.st_mode)) {
    r.error = S_ISDIR(r.meta.st_mode) ? EISDIR : EINVAL;
  } else {
    return f;
  }
  close(f.fd);
  f.fd = -1;
  return f;
}

}  // namespace

FileRead read_regular_file(const std::string& path, size_t max_bytes) {
  FileRead r;
  const Fd f = open_regular(path, r);
  if (f.fd < 0) return r;
  if (static_cast<uintmax_t>(r.meta.st_size) > max_bytes) {
    r.error = EFBIG;
    return r;
  }
  // The size is a hint: a file that grows while we read is read to its end, or to the bound.
  r.bytes.resize(static_cast<size_t>(r.meta.st_size));
  size_t have = 0;
  char extra[65536];
  for (;;) {
    const bool in_place = have < r.bytes.size();
    char* dst = in_place ? r.bytes.data() + have : extra;
    const size_t left = max_bytes - have;  // have never passes max_bytes
    const size_t room = in_place ? r.bytes.size() - have : (left < sizeof extra ? left + 1 : sizeof extra);
    const ssize_t n = read(f.fd, dst, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = errno;
      r.bytes.clear();
      return r;
    }
    if (n == 0) break;
    if (in_place) {
      have += static_cast<size_t>(n);
    } else {
      r.bytes.append(extra, static_cast<size_t>(n));
      have = r.bytes.size();
      if (have > max_bytes) {
        r.error = EFBIG;
        r.bytes.clear();
        return r;
      }
    }
  }
  r.bytes.resize(have);
  return r;
}

FileRead read_regular_file_head(const std::string& path, size_t max_bytes) {
  FileRead r;
  const Fd f = open_regular(path, r);
  if (f.fd < 0) return r;
  r.bytes.resize(max_bytes);
  size_t have = 0;
  while (have < max_bytes) {
    const ssize_t n = read(f.fd, r.bytes.data() + have, max_bytes - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = errno;
      r.bytes.clear();
      return r;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  r.bytes.resize(have);
  return r;
}

}  // namespace quex
