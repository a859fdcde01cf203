// Resolving a document's link to a local file, folder or document, and looking at it.
#include "link_target.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "error_kinds.hh"
#include "file_kind.hh"
#include "path_text.hh"

namespace quex {
namespace {

constexpr const ErrorKind& kNotAbsolute = error_kind("not_absolute");
constexpr const ErrorKind& kNotLocal = error_kind("not_local_link");
constexpr const ErrorKind& kInvalid = error_kind("bad_file_link");

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// As a URL parser does, so " http://x" is the web link the page's own parser sees.
std::string_view trim_controls_and_spaces(std::string_view s) {
  auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!s.empty() && trimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && trimmed(s.back())) s.remove_suffix(1);
  return s;
}

// The scheme of a URL ("http" of "http://x", "C" of "C:/x"), or nullopt for a relative reference.
std::optional<std::string_view> scheme_of(std::string_view s) {
  if (s.empty() || !is_ascii_alpha(s[0])) return std::nullopt;
  size_t i = 1;
  while (i < s.size() && (is_ascii_alpha(s[i]) || is_ascii_digit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
    ++i;
  if (i < s.size() && s[i] == ':') return s.substr(0, i);
  return std::nullopt;
}

// Lexical: "." is skipped, ".." drops the last name but never the root.
std::string normalise_absolute(const std::vector<std::string>& parts) {
  std::vector<std::string_view> names;
  for (const auto& part : parts) {
    if (part == "/" || part == ".") continue;
    if (part == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(part);
  }
  if (names.empty()) return "/";
  std::string out;
  for (std::string_view name : names) {
    out += '/';
    out += name;
  }
  return out;
}

// The extension after the last dot, or nullopt for none ("LICENSE", ".bashrc").
std::optional<std::string> extension_of(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return to_lower_ascii(name.substr(dot + 1));
}

bool is_hidden_name(std::string_view name) { return !name.empty() && name[0] == '.'; }

std::optional<std::string> folder_index(const std::string& folder) {
  // Exact names in this order: on a case-sensitive system README.md and readme.md may both exist.
  // Books: mdBook's SUMMARY.md, Hugo's _index.md.
  static constexpr std::array<const char*, 5> kNames = {"README.md", "readme.md", "index.md", "SUMMARY.md",
                                                        "_index.md"};
  for (const char* name : kNames) {
    std::string candidate = folder == "/" ? "/" + std::string(name) : folder + "/" + name;
    struct stat meta {};
    if (stat(candidate.c_str(), &meta) == 0 && S_ISREG(meta.st_mode)) return candidate;
  }
  return std::nullopt;
}

// Whether `path` lies inside `root` (or is it), by whole components.
bool lies_inside(const std::string& path, const std::string& root) {
  if (path == root) return true;
  return path.starts_with(root.ends_with('/') ? root : root + "/");
}

// Books built from Markdown link to their chapters by the HTML names they are published under:
// "chapter.html" that is not there stands for "chapter.md" beside it, inside `root` only (with
// every link resolved, so a link in the folder cannot lead out of it).
std::optional<std::string> markdown_for_html(const std::string& path, const std::string& root) {
  if (root.empty()) return std::nullopt;
  const std::optional<std::string> ext = extension_of(last_component(path));
  if (ext != "html" && ext != "htm") return std::nullopt;
  const std::string markdown = path.substr(0, path.size() - ext->size()) + "md";
  struct stat meta {};
  if (stat(markdown.c_str(), &meta) != 0 || !S_ISREG(meta.st_mode)) return std::nullopt;
  const std::string resolved = resolved_path(markdown), resolved_root = resolved_path(root);
  if (resolved.empty() || resolved_root.empty() || !lies_inside(resolved, resolved_root)) return std::nullopt;
  return markdown;
}

const char* kind_name(LinkKind kind) {
  switch (kind) {
    case LinkKind::markdown: return "markdown";
    case LinkKind::folder: return "folder";
    case LinkKind::file: return "file";
    case LinkKind::missing: break;
  }
  return "missing";
}

}  // namespace

bool is_markdown_name(std::string_view name) {
  const std::optional<std::string> ext = extension_of(name);
  if (!ext) return !is_hidden_name(name);
  static constexpr std::array<std::string_view, 5> kExtensions = {"md", "markdown", "mdown", "mkd", "txt"};
  for (std::string_view known : kExtensions)
    if (*ext == known) return true;
  return false;
}

Result<LinkTarget> resolve_link(const std::string& md_path, const std::string& href, const std::string& folder_root) {
  if (!is_absolute_path(md_path)) return Failure{kNotAbsolute.with(repair_utf8(md_path))};

  const std::string_view text = trim_controls_and_spaces(href);
  const size_t hash = text.find('#');
  const std::string_view before_hash = text.substr(0, hash);
  const std::string_view fragment = hash == std::string_view::npos ? "" : text.substr(hash + 1);
  std::string raw(before_hash.substr(0, before_hash.find('?')));
  // Links written on Windows use backslashes; URL parsers read them as slashes in file URLs too.
  for (char& c : raw)
    if (c == '\\') c = '/';

  std::string_view rest = raw;
  if (std::optional<std::string_view> scheme = scheme_of(rest)) {
    if (to_lower_ascii(*scheme) != "file") return Failure{kNotLocal.with(href)};
    rest.remove_prefix(scheme->size() + 1);
    if (rest.starts_with("//")) {
      rest.remove_prefix(2);
      const size_t slash = rest.find('/');
      const std::string host = to_lower_ascii(rest.substr(0, slash));
      if (!host.empty() && host != "localhost") return Failure{kNotLocal.with(href)};
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    } else if (!rest.empty() && rest[0] != '/') {
      return Failure{kInvalid.with(href)};
    }
  } else if (rest.starts_with("//")) {
    // A network-path reference names a host, not a file here.
    return Failure{kNotLocal.with(href)};
  }
  if (rest.empty()) return Failure{kInvalid.with(href)};
  const std::string decoded = percent_decode(rest);
  // The system call would end the name at a NUL: "a.md%00.exe" must not quietly become "a.md".
  if (decoded.find('\0') != std::string::npos) return Failure{kInvalid.with(href)};

  std::vector<std::string> parts;
  if (!is_absolute_path(decoded)) parts = path_components(parent_path(md_path).value_or("/"));
  for (auto& part : path_components(decoded)) parts.push_back(std::move(part));

  LinkTarget target;
  target.path = normalise_absolute(parts);
  target.fragment = repair_utf8(percent_decode(fragment));
  struct stat meta {};
  if (stat(target.path.c_str(), &meta) != 0) {
    // Nothing there, a dangling link, or a folder we may not enter: nothing to show either way,
    // unless it is a book's chapter under its HTML name.
    target.kind = LinkKind::missing;
    if (std::optional<std::string> chapter = markdown_for_html(target.path, folder_root)) {
      target.path = std::move(*chapter);
      target.kind = LinkKind::markdown;
    }
  } else if (S_ISDIR(meta.st_mode)) {
    target.kind = LinkKind::folder;
    target.index = folder_index(target.path);
    target.resolved = resolved_path(target.path);
    if (target.resolved.empty()) target.resolved = target.path;
    // Judged where the links lead: "docs/all -> /" is the whole disk.
    target.openable = !is_system_folder(target.resolved);
    if (!target.openable) target.blocked = "system-folder";
  } else if (S_ISREG(meta.st_mode) && is_markdown_name(last_component(target.path))) {
    target.kind = LinkKind::markdown;
  } else {
    target.kind = LinkKind::file;
    DesktopFile file = examine_for_desktop(target.path);
    target.resolved = std::move(file.target);
    target.openable = !file.refusal;
    if (file.refusal) target.blocked = refusal_name(*file.refusal);
  }
  return target;
}

Json to_json(LinkTarget t) {
  Json out = Json::object();
  out["kind"] = kind_name(t.kind);
  out["path"] = path_to_page(t.path);
  out["fragment"] = std::move(t.fragment);
  out["index"] = t.index ? Json(path_to_page(*t.index)) : Json(nullptr);
  out["openable"] = t.openable;
  out["blocked"] = t.blocked ? Json(*t.blocked) : Json(nullptr);
  out["resolved"] = path_to_page(t.resolved);
  return out;
}

}  // namespace quex
