// The core's command table: the host commands that need no window, by exact name.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "command_table.hh"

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
  /// Told of each document `read_markdown` read (its path); may be empty.
  std::function<void(const std::string&)> document_read = {};
};

using CoreCommand = CommandRow<HostContext>;

/// Every core command, in the table's order.
std::span<const CoreCommand> core_commands();

/// The core command named `name`, or null.
const CoreCommand* find_core_command(std::string_view name);

/// "unknown command: NAME".
std::string unknown_command(std::string_view name);

/// Runs one core command with its JSON argument object. Unknown names fail with
/// "unknown command: NAME"; a missing or mistyped argument fails with
/// "invalid argument `ARG` for command `NAME`: expected a string" and the command does not run.
Result<Json> invoke_command(HostContext& host, std::string_view name, const Json& args);

}  // namespace quex
