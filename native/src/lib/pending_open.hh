// The queue of command-line documents waiting for the page, and the command that takes them.
#pragma once

#include <mutex>
#include <ostream>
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

/// Logs every argument after the program's own ("[QUEX] CLI arg: …" lines on `log`) and
/// returns the Markdown ones and those naming an existing folder, as passed and in order.
std::vector<std::string> collect_command_line(int argc, const char* const* argv, std::ostream& log);

/// Logs every argument, as collect_command_line does.
void log_command_line(const std::vector<std::string>& args, std::ostream& log);

/// The Markdown paths and the existing folders among the viewer's operands, in order.
std::vector<std::string> select_documents(const std::vector<std::string>& operands);

/// The `take_pending_open` command: a JSON array of the queued paths.
Json take_pending_open(PendingOpen& pending);

}  // namespace quex
