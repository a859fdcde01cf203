// Reads of regular files, whole or their first bytes, with errno on failure.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace quex {

/// What a read gave: the bytes and the file's metadata, or the errno of the failure.
struct FileRead {
  std::string bytes;
  struct stat meta {};
  int error = 0;       // errno of a failed open or read, 0 on success
  int meta_error = 0;  // errno of a failed metadata read
};

/// Reads a whole regular file, following links. Anything that is not a regular file (a folder,
/// a FIFO, a device) fails without blocking: EISDIR for folders, EINVAL for the rest. A file
/// larger than `max_bytes` fails with EFBIG: by its size before reading, or, if it grows
/// meanwhile, once one byte past the bound has been read.
FileRead read_regular_file(const std::string& path, size_t max_bytes = SIZE_MAX);

/// Reads the first `max_bytes` of a regular file (all of a shorter one), failing as
/// `read_regular_file` does for anything else; a longer file is no error.
FileRead read_regular_file_head(const std::string& path, size_t max_bytes);

}  // namespace quex
