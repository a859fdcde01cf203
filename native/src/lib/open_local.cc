// Checks in front of the desktop's opener and of a second window.
#include "open_local.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_kind.hh"
#include "link_target.hh"
#include "path_text.hh"
#include "pending_open.hh"
#include "text.hh"

namespace quex {
namespace {

Failure refuse(const char* prefix, const std::string& path) {
  return Failure{prefix + repair_utf8(path)};
}

// An absolute path to a regular file (links followed), or why not.
Result<struct stat> regular_file(const std::string& path) {
  if (!is_absolute_path(path)) return refuse("不是绝对路径: ", path);
  struct stat meta {};
  if (stat(path.c_str(), &meta) != 0) {
    const bool absent = errno == ENOENT || errno == ENOTDIR;
    return refuse(absent ? "文件不存在: " : "无法访问文件: ", path);
  }
  if (!S_ISREG(meta.st_mode)) return refuse("不是普通文件: ", path);
  return meta;
}

}  // namespace

Result<std::monostate> open_local(const std::string& path, const PathLauncher& launcher) {
  Result<struct stat> meta = regular_file(path);
  if (!meta.ok()) return Failure{meta.error()};
  if (is_markdown_name(last_component(path))) return refuse("应在查看器中打开: ", path);
  const DesktopFile file = examine_for_desktop(path);
  if (file.refusal == Refusal::unreadable) return refuse("无法访问文件: ", path);
  // The desktop would run these instead of opening them in an application.
  if (file.refusal) return refuse("已阻止打开可执行文件: ", path);
  // The file the links lead to now, not a name that could be pointed elsewhere meanwhile.
  if (std::optional<std::string> err = launcher(file.target)) return Failure{"打开文件失败: " + *err};
  return std::monostate{};
}

Result<std::monostate> open_window(const std::string& path, const PathLauncher& launcher) {
  Result<struct stat> meta = regular_file(path);
  if (!meta.ok()) return Failure{meta.error()};
  if (!is_markdown_name(last_component(path))) return refuse("不是 Markdown 文档: ", path);
  // The new window finds its document on its command line, which queues only these names.
  if (!is_markdown_argument(path)) return refuse("新窗口无法打开此类文件: ", path);
  if (std::optional<std::string> err = launcher(path)) return Failure{"打开新窗口失败: " + *err};
  return std::monostate{};
}

}  // namespace quex
