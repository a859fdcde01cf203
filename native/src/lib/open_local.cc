// Checks in front of the desktop's opener and of a second window.
#include "open_local.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "error_kinds.hh"
#include "file_kind.hh"
#include "link_target.hh"
#include "path_text.hh"
#include "pending_open.hh"
#include "text.hh"

namespace quex {
namespace {

Failure refuse(const ErrorKind& kind, const std::string& path) { return Failure{kind.with(repair_utf8(path))}; }

// An absolute path to a regular file (links followed), or why not.
Result<struct stat> regular_file(const std::string& path) {
  if (!is_absolute_path(path)) return refuse(error_kind("not_absolute"), path);
  struct stat meta {};
  if (stat(path.c_str(), &meta) != 0) {
    const bool absent = errno == ENOENT || errno == ENOTDIR;
    return refuse(absent ? error_kind("no_file") : error_kind("no_access"), path);
  }
  if (!S_ISREG(meta.st_mode)) return refuse(error_kind("not_regular"), path);
  return meta;
}

}  // namespace

Result<std::monostate> open_local(const std::string& path, const PathLauncher& launcher) {
  Result<struct stat> meta = regular_file(path);
  if (!meta.ok()) return Failure{meta.error()};
  if (is_markdown_name(last_component(path))) return refuse(error_kind("in_viewer"), path);
  const DesktopFile file = examine_for_desktop(path);
  if (file.refusal == Refusal::unreadable) return refuse(error_kind("no_access"), path);
  // The desktop would run these instead of opening them in an application.
  if (file.refusal) return refuse(error_kind("executable"), path);
  // The file the links lead to now, not a name that could be pointed elsewhere meanwhile.
  if (std::optional<std::string> err = launcher(file.target)) return Failure{error_kind("open_failed").with(*err)};
  return std::monostate{};
}

Result<std::monostate> open_window(const std::string& path, const PathLauncher& launcher) {
  Result<struct stat> meta = regular_file(path);
  if (!meta.ok()) return Failure{meta.error()};
  if (!is_markdown_name(last_component(path))) return refuse(error_kind("not_markdown"), path);
  // The new window finds its document on its command line, which queues only these names.
  if (!is_markdown_argument(path)) return refuse(error_kind("window_kind"), path);
  if (std::optional<std::string> err = launcher(path)) return Failure{error_kind("window_failed").with(*err)};
  return std::monostate{};
}

}  // namespace quex
