// A folder's Markdown documents as a tree, for the reader's file list beside the document.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "json_text.hh"
#include "result.hh"
#include "text.hh"

namespace quex {

/// How much of a folder is listed. The bounds keep a huge or deeply nested folder (a home
/// folder, a source tree, /sys) from stalling the window or flooding the page.
struct FolderTreeLimits {
  /// Documents listed at most.
  size_t max_entries = 20000;
  /// Folders read at most, the root included, shown or not: a tree of empty folders costs as
  /// much to walk as one of documents. Also what the folder watch covers at most.
  size_t max_folders = 5000;
  /// Folder levels read below the root; 0 lists the root's own documents only.
  unsigned max_depth = 20;
};

/// One folder or document. `name` and `path` are the bytes on disk.
struct FolderNode {
  std::string name;
  std::string path;
  bool is_folder = false;
  std::vector<FolderNode> children;  // folders first, then documents, each in file-manager order
};

struct FolderTree {
  FolderNode root;
  bool cut_entries = false;  // there were more documents than `max_entries`
  bool cut_depth = false;    // some folder lay deeper than `max_depth` and was not read
  bool cut_folders = false;  // there were more folders than `max_folders`
  /// Every folder the listing opened, shown or not (an empty one may gain a document), nearest
  /// the root first: what a watch must cover. Not part of the JSON.
  std::vector<std::string> folders_read;
};

/// Lists the documents under `root`: files with the extension md, markdown, mdown, mkd or txt,
/// in any letter case. Unlike links (`is_markdown_name`), names without an extension are not
/// listed: a folder's LICENSE and Makefile are not reading matter. Left out: hidden entries (a
/// leading "."), node_modules, anything that is neither a regular file nor a folder, dangling
/// links, links whose target lies outside `root` (resolved on disk), subfolders that cannot be
/// read, and folders with no document anywhere beneath them. A link to a folder inside `root` is
/// followed, but only the first link to that folder, and never to a folder already on the way
/// down from the root: a fan of links into the same few folders lists each of them once more at
/// most, and a link loop ends. Paths are built on `root` as given (less trailing slashes). Levels
/// are read shallowest first, so when a limit cuts the listing what lies nearest the root is kept.
/// Errors: "不是文件夹: …" when `root` is something else, "无法读取文件夹: …" when it cannot be
/// opened; both with the path.
Result<FolderTree> list_markdown_tree(const std::string& root, const FolderTreeLimits& limits = {});

/// Whether a file of this name is listed, by its extension (any letter case).
bool is_listed_document_name(std::string_view name);

/// Whether an entry of this name is left out whatever it is: hidden, or node_modules.
bool is_left_out_name(std::string_view name);

/// The listing as the JSON the page receives: {"root": path, "entries", "cut_entries",
/// "cut_depth", "cut_folders"}, where entries list a document as its name and a folder as [name, entries], in
/// the listing's order. Names and the root as `path_to_page` gives them; it maps byte by byte, so
/// the page joins a node's path from the root and the names on the way.
Json to_json(const FolderTree& tree);

}  // namespace quex
