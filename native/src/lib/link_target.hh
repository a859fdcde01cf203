// The `resolve_link` command: what a document's link to a local file points at.
#pragma once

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
  std::optional<std::string> index;  // a folder's README.md, readme.md, index.md, SUMMARY.md or _index.md
  /// A file: the desktop's default application may be given it. A folder: it may be opened as
  /// the folder of documents (after the reader confirms). Never true for the other kinds.
  bool openable = false;
  /// Why a file or folder is not openable: a `refusal_name`, or "system-folder".
  std::optional<std::string> blocked;
  /// A file or folder with every link resolved: what a confirmation names and what is opened.
  std::string resolved;
};

/// Whether the viewer shows a file of this name itself: extension md, markdown, mdown, mkd or
/// txt in any letter case, or no extension at all ("LICENSE"). A name starting with its only
/// dot (".bashrc") is a hidden file, not an extension-less document; "name." has an empty
/// extension and is not Markdown either.
bool is_markdown_name(std::string_view name);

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
/// Within the open folder `folder_root` ("" when none), a missing "name.html" or "name.htm"
/// resolves to the Markdown document "name.md" beside it when that lies inside the folder.
Result<LinkTarget> resolve_link(const std::string& md_path, const std::string& href,
                                const std::string& folder_root = "");

/// `{kind, path, fragment, index, openable, blocked, resolved}` as the page receives it (paths via
/// path_to_page, index and blocked null when there is none, resolved "" for other kinds).
Json to_json(LinkTarget target);

}  // namespace quex
