// Watching an open folder with GIO monitors, so the page relists it when documents come and go.
// GLib only (no GTK): it runs on whatever thread owns the default main context.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "folder_tree.hh"

namespace quex {

/// Which side of a monitor event names an entry that may matter to the listing: one that went
/// away (deleted, moved out), one that came (created, moved in), or both (renamed within the
/// folder). Content and attribute changes name none.
enum class ChangeSide { none, gone, came, both };
ChangeSide change_side(GFileMonitorEvent event);

/// Whether an entry that came or went can change the listing: a document by its name, or a
/// folder (which may hold documents), unless the listing leaves its name out anyway.
bool entry_matters(std::string_view name, bool is_folder);

/// One monitor per folder the listing read, installed a chunk per idle turn of the main loop
/// so a vast tree never holds up the window. Events that can change the listing arm a short
/// debounce; when it runs out, `changed` gets the root as `watch` was given it.
class FolderWatch {
 public:
  struct Limits {
    // The folders nearest the root: no more than a listing reads, and inotify watches are
    // left for other programs.
    size_t max_monitors = FolderTreeLimits{}.max_folders;
    size_t per_idle = 200;
    unsigned debounce_ms = 250;
  };
  using Changed = std::function<void(const std::string& root)>;

  explicit FolderWatch(Changed changed) : FolderWatch(std::move(changed), Limits{}) {}
  FolderWatch(Changed changed, Limits limits);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  /// Watches `folders` (as listed under `root`, nearest the root first). Monitors of folders
  /// still listed are kept, so relisting the same root after a change is cheap, and a change
  /// already waiting for the debounce still arrives.
  void watch(const std::string& root, const std::vector<std::string>& folders);
  /// Drops every monitor and any waiting change.
  void stop();

  size_t monitors() const { return monitors_.size(); }
  bool installing() const { return idle_ != 0; }

 private:
  static gboolean on_install_idle(gpointer self);
  static void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer self);
  static gboolean on_debounce(gpointer self);
  bool counts(GFile* file, bool came) const;
  void arm_debounce();
  void drop(GFileMonitor* monitor);

  Changed changed_;
  Limits limits_;
  std::string root_;                      // as GIO spells it, to tell a new root from the same one
  std::string listed_root_;               // as the listing gave it: what `changed` receives
  std::unordered_set<std::string> read_;  // every folder listed, as GIO spells its path
  std::vector<std::string> to_install_;
  size_t next_ = 0;
  std::unordered_map<std::string, GFileMonitor*> monitors_;
  guint idle_ = 0;
  guint debounce_ = 0;
  bool warned_ = false;
};

}  // namespace quex
