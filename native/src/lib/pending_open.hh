// The queue of command-line documents waiting for the page, and the command that takes them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "json_text.hh"
#include "text.hh"

namespace quex {

/// Paths to open, filled once from the command line and emptied by the first take.
class PendingOpen {
 public:
  explicit PendingOpen(std::vector<std::string> paths = {}) : paths_(std::move(paths)) {}

  /// Moves every entry out, oldest first, leaving the queue empty.
  std::vector<std::string> take();

  /// True while nothing waits to be taken.
  bool empty();

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

/// True when the argument names a Markdown file by its suffix (case-insensitive, text only).
bool is_markdown_argument(std::string_view arg);

/// The `take_pending_open` command: a JSON array of the queued paths.
Json take_pending_open(PendingOpen& pending);

}  // namespace quex
