// One stat call decides; the page uses the answer to choose between folder and document.
#include "path_kind.hh"

#include <sys/stat.h>

namespace quex {

PathKind path_kind(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return PathKind::missing;
  return S_ISDIR(st.st_mode) ? PathKind::folder : PathKind::file;
}

Json to_json(PathKind kind) {
  const char* text = kind == PathKind::folder ? "folder" : kind == PathKind::file ? "file" : "missing";
  return Json{{"kind", text}};
}

}  // namespace quex
