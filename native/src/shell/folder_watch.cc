// GFileMonitor per folder; events filtered by what the listing shows, then debounced.
#include "folder_watch.hh"

#include <cstdio>

namespace quex {
namespace {

// GIO spells paths canonically ("a//b/./c" is "a/b/c", relative ones made absolute); event
// paths are compared with the listing's in that spelling.
std::string gio_path(const std::string& path) {
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autofree char* out = g_file_get_path(file);
  return out ? out : path;
}

}  // namespace

ChangeSide change_side(GFileMonitorEvent event) {
  switch (event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_MOVED_IN: return ChangeSide::came;
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT: return ChangeSide::gone;
    case G_FILE_MONITOR_EVENT_RENAMED:
    case G_FILE_MONITOR_EVENT_MOVED: return ChangeSide::both;
    default: return ChangeSide::none;
  }
}

bool entry_matters(std::string_view name, bool is_folder) {
  return !is_left_out_name(name) && (is_folder || is_listed_document_name(name));
}

FolderWatch::FolderWatch(Changed changed, Limits limits) : changed_(std::move(changed)), limits_(limits) {}

FolderWatch::~FolderWatch() { stop(); }

void FolderWatch::watch(const std::string& root, const std::vector<std::string>& folders) {
  const std::string canon_root = gio_path(root);
  // A new root discards all monitors and any waiting change. stop() also clears both root fields,
  // so they are set only after it.
  if (canon_root != root_) stop();
  root_ = canon_root;
  listed_root_ = root;
  // The listing builds every path on the root as given: respell the root part only.
  read_.clear();
  std::vector<std::string> wanted;
  for (const std::string& f : folders) {
    // With root "/a//b" and folder "/a//b/c", this gives "/a/b" + "/c" = "/a/b/c", the spelling
    // event paths use.
    std::string path = f.compare(0, root.size(), root) == 0 ? canon_root + f.substr(root.size()) : gio_path(f);
    if (path.starts_with("//")) path.erase(0, 1);  // root "/" respelled as "/" + "/name"
    // Folders beyond the monitor limit are recorded too, so the removal of one is still recognised
    // when its parent is monitored.
    read_.insert(path);
    if (wanted.size() < limits_.max_monitors) wanted.push_back(std::move(path));
  }
  // Keep what is still listed; drop the rest; install the new ones later.
  const std::unordered_set<std::string> keep(wanted.begin(), wanted.end());
  // With monitors on a and b and a new list of a and c, a stays, b is dropped and c is queued
  // below.
  for (auto it = monitors_.begin(); it != monitors_.end();) {
    if (keep.count(it->first)) {
      ++it;
    } else {
      drop(it->second);
      it = monitors_.erase(it);
    }
  }
  to_install_.clear();
  for (std::string& path : wanted)
    if (!monitors_.count(path)) to_install_.push_back(std::move(path));
  next_ = 0;
  // An idle source already running reads the replaced queue from the start, so a second one is not
  // needed.
  if (!to_install_.empty() && idle_ == 0)
    idle_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, on_install_idle, this, nullptr);
}

// Removes both sources as well as the monitors, because their callbacks hold a bare pointer to
// this object; the destructor relies on that. Calling it again is harmless, as the ids are zeroed
// and the map emptied.
void FolderWatch::stop() {
  if (idle_) g_source_remove(idle_);
  if (debounce_) g_source_remove(debounce_);
  idle_ = debounce_ = 0;
  for (auto& [path, monitor] : monitors_) drop(monitor);
  monitors_.clear();
  to_install_.clear();
  read_.clear();
  root_.clear();
  listed_root_.clear();
  next_ = 0;
}

// Gives up the reference that monitors_ holds and leaves the map entry to the caller. The handler
// is disconnected first, so a monitor that something else still references cannot call back into
// this object.
void FolderWatch::drop(GFileMonitor* monitor) {
  g_signal_handlers_disconnect_by_data(monitor, this);
  g_file_monitor_cancel(monitor);
  g_object_unref(monitor);
}

// Installs one chunk per turn: 450 queued folders at 200 per turn take three turns, of 200, 200
// and 50. Failed folders count towards the chunk too.
gboolean FolderWatch::on_install_idle(gpointer data) {
  auto* self = static_cast<FolderWatch*>(data);
  for (size_t n = 0; n < self->limits_.per_idle && self->next_ < self->to_install_.size(); ++n) {
    const std::string& path = self->to_install_[self->next_++];
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    g_autoptr(GError) error = nullptr;
    // With this flag GIO reports a rename as one event naming both entries, and moves as moved in
    // or moved out, which change_side tells apart.
    GFileMonitor* monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
    if (!monitor) {
      // A folder gone since the listing needs no watch; anything else is worth one line.
      if (!self->warned_ && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) {
        std::fprintf(stderr, "[QUEX] folder watch: %s: %s\n", path.c_str(), error->message);
        self->warned_ = true;
      }
      // The folder stays out of monitors_, so the next watch() that lists it tries again.
      continue;
    }
    g_signal_connect(monitor, "changed", G_CALLBACK(on_changed), self);
    self->monitors_.emplace(path, monitor);
  }
  if (self->next_ < self->to_install_.size()) return G_SOURCE_CONTINUE;
  self->to_install_.clear();
  self->next_ = 0;
  // The source ends itself by the return value, so its id must not be left for stop() to remove.
  self->idle_ = 0;
  return G_SOURCE_REMOVE;
}

// Whether the entry `file` names can change the listing; `came` says it exists now.
bool FolderWatch::counts(GFile* file, bool came) const {
  if (!file) return false;
  g_autofree char* name = g_file_get_basename(file);
  if (!name || is_left_out_name(name)) return false;
  if (is_listed_document_name(name)) return true;
  // An entry that is gone can no longer be asked for its type, so the folders of the last listing
  // answer instead.
  if (!came) {
    g_autofree char* path = g_file_get_path(file);
    return path && read_.count(path);
  }
  // Symbolic links are followed, so a link to a folder counts as a folder.
  return g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY;
}

void FolderWatch::on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
  auto* self = static_cast<FolderWatch*>(data);
  bool matters = false;
  switch (change_side(event)) {
    case ChangeSide::none: break;
    case ChangeSide::came: matters = self->counts(file, true); break;
    case ChangeSide::gone: matters = self->counts(file, false); break;
    // The old name is judged as gone and the new one as present, so renaming a document to an
    // unlisted name counts, and so does the reverse.
    case ChangeSide::both: matters = self->counts(file, false) || self->counts(other, true); break;
  }
  if (matters) self->arm_debounce();
}

// Each event restarts the wait: with 250 ms, events at 0, 100 and 200 ms give one call at about
// 450 ms.
void FolderWatch::arm_debounce() {
  if (debounce_) g_source_remove(debounce_);
  debounce_ = g_timeout_add(limits_.debounce_ms, on_debounce, this);
}

gboolean FolderWatch::on_debounce(gpointer data) {
  auto* self = static_cast<FolderWatch*>(data);
  // Cleared before the callback, which may call stop() or watch(); the id of the source now
  // running must not be removed there.
  self->debounce_ = 0;
  self->changed_(self->listed_root_);
  return G_SOURCE_REMOVE;
}

}  // namespace quex
