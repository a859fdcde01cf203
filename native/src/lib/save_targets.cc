/*
 * Grants writes by exact path string and refuses them by device and inode, so a second name for a
 * protected document is caught even when that name was allowed.
 */
#include "save_targets.hh"

#include <sys/stat.h>

#include "error_kinds.hh"

namespace quex {

void SaveTargets::protect(const std::string& path) {
  struct stat meta {};
  if (stat(path.c_str(), &meta) == 0) documents_.insert({meta.st_dev, meta.st_ino});
}

Result<std::string> SaveTargets::writable(const std::string& path, std::string_view command,
                                          std::string_view page_path) const {
  if (!allowed_.count(path))
    return Failure{error_kind("permission_denied").with(command) +
                   " may only write to a path chosen in the save dialog: " + std::string(page_path)};
  struct stat meta {};
  // A target that does not exist yet fails stat and passes; only an existing file has an identity
  // to compare.
  if (stat(path.c_str(), &meta) == 0 && documents_.count({meta.st_dev, meta.st_ino}))
    return Failure{error_kind("permission_denied").with(command) +
                   " never writes over a document the viewer has read: " + std::string(page_path)};
  return path;
}

}  // namespace quex
