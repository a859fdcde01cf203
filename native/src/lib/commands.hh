// The command table: the host commands the page may call, by exact name.
#pragma once

#include <string>
#include <string_view>

#include "json_text.hh"
#include "open_external.hh"
#include "open_local.hh"
#include "pending_open.hh"
#include "result.hh"
#include "save_targets.hh"
#include "text.hh"
#include "watch_file.hh"

namespace quex {

/// What the commands reach of the host: its two shared states and the shell's facilities.
struct HostContext {
  PendingOpen& pending;
  WatchGen& watch_gen;
  EmitFileChanged emit_file_changed;
  UrlOpener open_url;
  /// Hands a local file to the desktop's default application.
  PathLauncher open_file;
  /// Starts another window of this program on a document.
  PathLauncher open_window;
  /// The folder the reader opened beside the document ("" when none): documents opened within it
  /// may take images from anywhere beneath it. Set and read on the UI thread only.
  std::string folder_root = {};
  /// Where the page may write; every document read here is kept from being written.
  SaveTargets save_targets = {};
};

/// Runs one command with its JSON argument object. Unknown names fail with
/// "unknown command: NAME"; a missing or non-text argument fails with
/// "invalid argument `ARG` for command `NAME`: expected a string" and the command does not run.
Result<Json> invoke_command(HostContext& host, std::string_view name, const Json& args);

/// Whether `name` is one of the host commands.
bool is_host_command(std::string_view name);

}  // namespace quex
