// Telling documents from things that run, by content first.
#include "file_kind.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "path_text.hh"
#include "text.hh"

namespace quex {
namespace {

// Names the desktop runs or hands to an interpreter; compared after trimming and lower-casing.
constexpr std::array<std::string_view, 15> kProgramExtensions = {
    "exe", "com", "scr", "msi", "cpl", "jar", "jnlp", "appimage", "run", "bin", "bat", "cmd", "ps1", "vbs", "wsf"};
constexpr std::array<std::string_view, 12> kScriptExtensions = {"sh",      "bash", "zsh", "ksh", "csh", "fish",
                                                                "command", "py",   "pyw", "pyc", "pl",  "rb"};

// The name as a file manager would read its type: trailing dots and spaces do not hide ".desktop".
std::string effective_name(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return to_lower_ascii(name);
}

std::string extension_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
}

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view ext) {
  for (std::string_view known : list)
    if (ext == known) return true;
  return false;
}

std::optional<Refusal> by_name(std::string_view written) {
  const std::string ext = extension_of(effective_name(written));
  if (ext == "desktop") return Refusal::launcher;
  if (listed(kProgramExtensions, ext)) return Refusal::program;
  if (listed(kScriptExtensions, ext)) return Refusal::script;
  return std::nullopt;
}

// A desktop entry may begin with a byte-order mark, blank lines and comments before its group.
bool opens_desktop_entry(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  while (!head.empty()) {
    const size_t end = head.find('\n');
    std::string_view line = head.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.empty() && line[0] != '#') return line == "[Desktop Entry]";
    if (end == std::string_view::npos) return false;
    head.remove_prefix(end + 1);
  }
  return false;
}

std::optional<Refusal> by_content(std::string_view head) {
  if (head.starts_with("#!")) return Refusal::script;
  if (head.starts_with("\x7F"
                       "ELF") ||
      head.starts_with("MZ"))
    return Refusal::program;
  if (opens_desktop_entry(head)) return Refusal::launcher;
  return std::nullopt;
}

// The first bytes of the file, or nullopt when it cannot be read.
std::optional<std::string> read_head(const std::string& path, struct stat& meta) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string head(4096, '\0');
  ssize_t got = -1;
  if (fstat(fd, &meta) == 0 && S_ISREG(meta.st_mode)) got = read(fd, head.data(), head.size());
  close(fd);
  if (got < 0) return std::nullopt;
  head.resize(static_cast<size_t>(got));
  return head;
}

}  // namespace

DesktopFile examine_for_desktop(const std::string& path) {
  DesktopFile file{path, std::nullopt};
  std::string resolved = resolved_path(path);
  if (resolved.empty()) {
    file.refusal = Refusal::unreadable;
    return file;
  }
  file.target = std::move(resolved);
  // The written name counts too: a "notes.pdf" link to "app.desktop" is still a launcher, and
  // a "tool.sh" link to a plain file still reads as a script to the desktop.
  for (const std::string& name : {last_component(path), last_component(file.target)}) {
    if (auto refusal = by_name(name)) {
      file.refusal = refusal;
      return file;
    }
  }
  struct stat meta {};
  const std::optional<std::string> head = read_head(file.target, meta);
  if (!head) {
    file.refusal = Refusal::unreadable;
    return file;
  }
  if (auto refusal = by_content(*head)) file.refusal = refusal;
  else if ((meta.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) file.refusal = Refusal::program;
  return file;
}

const char* refusal_name(Refusal refusal) {
  switch (refusal) {
    case Refusal::launcher: return "launcher";
    case Refusal::program: return "program";
    case Refusal::script: return "script";
    case Refusal::unreadable: break;
  }
  return "unreadable";
}

bool is_system_folder(const std::string& path) {
  const std::vector<std::string> parts = path_components(path);
  // parts[0] is "/" for an absolute path.
  if (parts.size() <= 2) return true;
  static constexpr std::array<std::string_view, 4> kVirtual = {"proc", "sys", "dev", "run"};
  for (std::string_view name : kVirtual)
    if (parts[1] == name) return true;
  const char* home = std::getenv("HOME");
  if (home && *home) {
    const std::vector<std::string> home_parts = path_components(home);
    if (home_parts.size() > 1 && home_parts == parts) return true;
  }
  return false;
}

}  // namespace quex
