// The `resolve_link` command: what a document's link to a local file points at.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "json_text.hh"
#include "result.hh"
#include "text.hh"

namespace quex {

enum class LinkKind { markdown, folder, file, missing };

/// One resolved link, serialised with its members in this order.
struct LinkTarget {
  LinkKind kind = LinkKind::missing;
  std::string path;                  // absolute, normalised; also for a missing target
  std::string fragment;              // decoded text after the first "#", "" when none
  std::optional<std::string> index;  // a folder's README.md, readme.md or index.md
  bool openable = false;             // only ever true for kind `file`
};

/// Whether the viewer shows a file of this name itself: extension md, markdown, mdown, mkd or
/// txt in any letter case, or no extension at all ("LICENSE"). A name starting with its only
/// dot (".bashrc") is a hidden file, not an extension-less document; "name." has an empty
/// extension and is not Markdown either.
bool is_markdown_name(std::string_view name);

/// Whether handing the file to the desktop would run it rather than open it: an execute bit for
/// anyone, or a ".desktop" launcher (any letter case). `meta` is its stat (links followed).
bool would_run(const std::string& path, const struct stat& meta);

/// Whether the desktop's default application may be given this file: a regular file that would
/// not run and that we can read.
bool may_hand_to_desktop(const std::string& path, const struct stat& meta);

/// Resolves `href` (as written in the document) against the folder of the document
/// `md_path` (absolute) and looks at what is there. The href has no scheme or the "file:" one
/// ("file:///p", "file://localhost/p", "file:/p"); its query is dropped, its path and fragment are
/// percent-decoded, "\" counts as "/", and "." and ".." are resolved lexically (".." stops at
/// "/"). Errors:
///   "不是绝对路径: " + md_path            the document path is empty or relative;
///   "不是本地文件链接: " + href           another scheme ("http:", "javascript:", "C:"), a
///                                         file: URL naming another host, or "//host/…";
///   "无效的文件链接: " + href             no path to resolve ("", "#top", "?q", "file://"),
///                                         "file:" followed by a relative path, or "%00".
Result<LinkTarget> resolve_link(const std::string& md_path, const std::string& href);

/// `{kind, path, fragment, index, openable}` as the page receives it (paths via path_to_page,
/// index null when there is none).
Json to_json(LinkTarget target);

}  // namespace quex
