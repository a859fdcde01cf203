// The desktop shell: one window with the web view that shows the embedded page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_args.hh"
#include "commands.hh"
#include "export_job.hh"
#include "folder_watch.hh"
#include "window_state.hh"

namespace quex {

/// How the program was started, beyond the documents to open.
struct ShellOptions {
  /// Driven by WebKitWebDriver: automation allowed, start on about:blank.
  bool automation = false;
  /// Set for `--export`: the page makes this file in a window never shown, and the program ends.
  std::optional<ExportJob> export_job;
  /// This program's executable, for starting another window ("" when unknown).
  std::string executable;
};

/// Everything the shell owns for its one window. Lives for the whole event loop.
struct Shell {
  ShellOptions options;
  PendingOpen pending;
  WatchGen watch_gen;
  HostContext host;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;  // owned by the window
  GWeakRef view_ref;              // for events arriving after the window went away
  /// Monitors over the open folder (its root is `host.folder_root`).
  FolderWatch folder_watch;
  /// Counts list_folder and close_folder requests: only the newest may set the open folder.
  uint64_t folder_gen = 0;
  /// Written into the page's bridge script; a message without it is not answered.
  std::string bridge_seal;
  /// The export job until the page takes it; the exit status once it is done.
  std::optional<ExportJob> pending_export;
  int exit_status = 0;
  /// Window geometry tracked while the window lives (saved at exit).
  WindowState geometry;

  explicit Shell(std::vector<std::string> paths, ShellOptions opts);
  ~Shell();
};

/// Runs the program: builds the window and runs the event loop until it closes. Returns the
/// process exit status.
int run_shell(std::vector<std::string> pending_paths, const ShellOptions& options);

/// True while the view shows our own page (the bridge answers nothing else).
bool view_shows_our_page(WebKitWebView* view);

}  // namespace quex
