// Path handling for the POSIX path syntax: lexical, but for the current folder and resolving links.
#include "path_text.hh"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace quex {
namespace {

// Stops at one character, so "/" and "///" both end as "/" while "a//" becomes "a".
std::string_view trim_trailing_slashes(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return p;
}

}  // namespace

std::vector<std::string> path_components(std::string_view p) {
  std::vector<std::string> out;
  size_t i = 0;
  if (!p.empty() && p[0] == '/') {
    out.emplace_back("/");
    while (i < p.size() && p[i] == '/') ++i;
  }
  while (i < p.size()) {
    // Each pass starts on a non-slash character, because runs of slashes are skipped before the
    // loop and after each part. "./a//./b" gives ".", "a", "b": only the first "." sits at index
    // 0.
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view part = p.substr(i, j - i);
    // A "." is kept only where it starts a relative path.
    const bool keep = !part.empty() && (part != "." || i == 0);
    if (keep) out.emplace_back(part);
    i = j;
    while (i < p.size() && p[i] == '/') ++i;
  }
  return out;
}

std::string last_component(std::string_view path) {
  auto parts = path_components(path);
  if (parts.empty()) return "";
  const std::string& last = parts.back();
  if (last == "/" || last == ".." || last == ".") return "";
  return last;
}

std::optional<std::string> parent_path(std::string_view path) {
  std::string_view p = trim_trailing_slashes(path);
  if (p.empty() || p == "/") return std::nullopt;
  // Trailing slashes are gone by now, so this slash stands before the last name. "a//b" leaves
  // "a/", trimmed to "a"; "/a" leaves nothing, which means the root.
  const size_t slash = p.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  std::string_view head = p.substr(0, slash);
  while (head.size() > 1 && head.back() == '/') head.remove_suffix(1);
  if (head.empty()) return std::string("/");
  return std::string(head);
}

bool is_absolute_path(std::string_view path) { return !path.empty() && path[0] == '/'; }

std::string current_folder() {
  char buf[PATH_MAX];
  // A folder name longer than the buffer makes getcwd fail, which also ends as "".
  if (getcwd(buf, sizeof buf) == nullptr) return "";
  return buf;
}

std::string resolved_path(const std::string& path) {
  // Given a null buffer, realpath allocates the result itself, so it is copied and then freed
  // here.
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  free(real);
  return out;
}

}  // namespace quex
