// Listing a folder's documents: a breadth-first walk with POSIX calls, then pruning and ordering.
#include "folder_tree.hh"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <set>
#include <string_view>
#include <utility>

#include "error_kinds.hh"
#include "path_text.hh"

namespace quex {

bool is_listed_document_name(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string ext = to_lower_ascii(name.substr(dot + 1));
  return ext == "md" || ext == "markdown" || ext == "mdown" || ext == "mkd" || ext == "txt";
}

bool is_left_out_name(std::string_view name) { return name.empty() || name[0] == '.' || name == "node_modules"; }

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Natural order on two (lower-cased) names: digit runs compare by their value, everything else
// byte by byte. A digit run against another character compares as its first digit, which is
// consistent because that character is never a digit. Runs are compared as digit strings, so
// no length of number overflows.
int natural_compare(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      size_t end_a = i, end_b = j;
      while (end_a < a.size() && is_digit(a[end_a])) ++end_a;
      while (end_b < b.size() && is_digit(b[end_b])) ++end_b;
      while (i < end_a && a[i] == '0') ++i;
      while (j < end_b && b[j] == '0') ++j;
      if (end_a - i != end_b - j) return end_a - i < end_b - j ? -1 : 1;
      if (int c = a.substr(i, end_a - i).compare(b.substr(j, end_b - j))) return c < 0 ? -1 : 1;
      i = end_a;
      j = end_b;
      continue;
    }
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  return static_cast<int>(i < a.size()) - static_cast<int>(j < b.size());
}

// One entry of a folder that passed the filters, before ordering.
struct Entry {
  std::string name;
  std::string key;  // lower-cased name, for ordering
  bool folder;
  bool linked;  // reached through a symbolic link
  dev_t dev;
  ino_t ino;
};

bool entry_less(const Entry& a, const Entry& b) {
  if (a.folder != b.folder) return a.folder;
  if (int c = natural_compare(a.key, b.key)) return c < 0;
  return a.name < b.name;  // names differing only in case or leading zeros: still one order
}

// Whether `path` is `folder` or lies under it; both resolved.
bool lies_in(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty();
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// A node during the walk; nodes refer to each other by index, as the vector grows.
struct Item {
  std::string name;
  std::string path;
  bool folder;
  bool shown;  // a document, or a folder with one beneath it
  size_t parent;
  unsigned depth;
  dev_t dev;
  ino_t ino;
  std::vector<size_t> kids;
};

class Walk {
 public:
  Walk(const FolderTreeLimits& limits, FolderTree& tree) : limits_(limits), tree_(tree) {}

  void run(std::string root, int root_fd, const struct stat& st) {
    real_root_ = resolved_path(root);
    if (real_root_.empty()) real_root_ = root;
    std::string name = last_component(root);
    if (name.empty()) name = root;
    items_.push_back({std::move(name), std::move(root), true, true, 0, 0, st.st_dev, st.st_ino, {}});
    folders_ = 1;
    read_folder(0, root_fd);
    while (!queue_.empty() && !tree_.cut_entries) {
      const size_t at = queue_.front();
      queue_.pop_front();
      const int fd = open(items_[at].path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) read_folder(at, fd);  // an unreadable subfolder is left out, not an error
    }
    tree_.root = build(0);
  }

 private:
  // The folder's entries that pass the filters, in file-manager order (taking `fd`).
  std::vector<Entry> read_entries(const std::string& folder, int fd) {
    std::vector<Entry> entries;
    DIR* dir = fdopendir(fd);
    if (!dir) {
      close(fd);
      return entries;
    }
    tree_.folders_read.push_back(folder);
    while (const dirent* d = readdir(dir)) {
      const std::string_view name = d->d_name;
      if (is_left_out_name(name)) continue;
      if (d->d_type == DT_REG) {
        if (is_listed_document_name(name)) entries.push_back({std::string(name), {}, false, false, 0, 0});
        continue;
      }
      if (d->d_type != DT_DIR && d->d_type != DT_LNK && d->d_type != DT_UNKNOWN) continue;
      struct stat st {};
      if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const bool linked = S_ISLNK(st.st_mode);
      // A link counts only when it leads somewhere inside the opened folder; a dangling one
      // does not resolve and is skipped too.
      if (linked && !lies_in(resolved_path(folder + "/" + d->d_name), real_root_)) continue;
      if (linked && fstatat(dirfd(dir), d->d_name, &st, 0) != 0) continue;
      if (S_ISDIR(st.st_mode)) entries.push_back({std::string(name), {}, true, linked, st.st_dev, st.st_ino});
      else if (S_ISREG(st.st_mode) && is_listed_document_name(name))
        entries.push_back({std::string(name), {}, false, false, 0, 0});
    }
    closedir(dir);
    for (Entry& e : entries) e.key = to_lower_unicode(e.name);
    std::sort(entries.begin(), entries.end(), entry_less);
    return entries;
  }

  // Reads one folder (taking `fd`), adds its documents and queues its subfolders.
  void read_folder(size_t at, int fd) {
    std::vector<Entry> entries = read_entries(items_[at].path, fd);
    const std::string prefix = items_[at].path == "/" ? "/" : items_[at].path + "/";
    const unsigned depth = items_[at].depth + 1;
    for (Entry& e : entries) {
      if (e.folder) {
        if (!may_enter(at, depth, e)) continue;
        ++folders_;
      } else if (files_ == limits_.max_entries) {
        tree_.cut_entries = true;
        return;
      }
      std::string path = prefix + e.name;
      items_.push_back({std::move(e.name), std::move(path), e.folder, false, at, depth, e.dev, e.ino, {}});
      const size_t added = items_.size() - 1;
      items_[at].kids.push_back(added);
      if (e.folder) {
        queue_.push_back(added);
      } else {
        ++files_;
        for (size_t p = added; !items_[p].shown; p = items_[p].parent) items_[p].shown = true;
      }
    }
  }

  // Whether a subfolder of `at` is read: not a loop, not a second link to the same folder, and
  // within the limits (which note the cut).
  bool may_enter(size_t at, unsigned depth, const Entry& e) {
    if (on_path(at, e.dev, e.ino)) return false;
    if (e.linked && !linked_.insert({e.dev, e.ino}).second) return false;
    if (depth > limits_.max_depth) {
      tree_.cut_depth = true;
      return false;
    }
    if (folders_ >= limits_.max_folders) {
      tree_.cut_folders = true;
      return false;
    }
    return true;
  }

  // Whether the folder is `at` or one of the folders above it: following it would loop.
  bool on_path(size_t at, dev_t dev, ino_t ino) const {
    for (size_t p = at;; p = items_[p].parent) {
      if (items_[p].dev == dev && items_[p].ino == ino) return true;
      if (p == 0) return false;
    }
  }

  // Kids were added in order, so only the hidden ones need leaving out.
  FolderNode build(size_t at) {
    Item& item = items_[at];
    FolderNode node{std::move(item.name), std::move(item.path), item.folder, {}};
    for (size_t kid : item.kids)
      if (items_[kid].shown) node.children.push_back(build(kid));
    return node;
  }

  const FolderTreeLimits& limits_;
  FolderTree& tree_;
  std::string real_root_;  // the root with its links resolved: what a link must lead into
  std::vector<Item> items_;
  std::deque<size_t> queue_;
  std::set<std::pair<dev_t, ino_t>> linked_;  // folders already entered through a link
  size_t files_ = 0;
  size_t folders_ = 0;  // read or queued to be read, the root included
};

// A document is its name; a folder is [name, entries]. Paths are left for the page to join:
// repeating them would make a big listing several times larger, and slow to hand over.
Json entries_json(const std::vector<FolderNode>& nodes) {
  Json out = Json::array();
  for (const FolderNode& node : nodes) {
    if (node.is_folder) out.push_back(Json::array({path_to_page(node.name), entries_json(node.children)}));
    else out.push_back(path_to_page(node.name));
  }
  return out;
}

}  // namespace

Result<FolderTree> list_markdown_tree(const std::string& root, const FolderTreeLimits& limits) {
  std::string base = root;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    const int err = errno;
    if (fd >= 0) close(fd);
    if (err == ENOTDIR) return Failure{error_kind("not_folder").with(repair_utf8(root))};
    return Failure{error_kind("read_folder").with(repair_utf8(root))};
  }
  FolderTree tree;
  Walk(limits, tree).run(std::move(base), fd, st);
  return tree;
}

Json to_json(const FolderTree& tree) {
  Json out = Json::object();
  out["root"] = path_to_page(tree.root.path);
  out["entries"] = entries_json(tree.root.children);
  out["cut_entries"] = tree.cut_entries;
  out["cut_depth"] = tree.cut_depth;
  out["cut_folders"] = tree.cut_folders;
  return out;
}

}  // namespace quex
