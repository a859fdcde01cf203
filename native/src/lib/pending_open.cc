// Command-line collection and the pending-open queue.
#include "pending_open.hh"

#include <sys/stat.h>

#include <algorithm>
#include <array>

namespace quex {

std::vector<std::string> PendingOpen::take() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.swap(paths_);
  return out;
}

bool PendingOpen::empty() {
  std::lock_guard lock(mutex_);
  return paths_.empty();
}

bool is_markdown_argument(std::string_view arg) {
  static constexpr std::array<std::string_view, 4> kSuffixes = {".md", ".markdown", ".mdown",
                                                                ".mkd"};
  const std::string lower = to_lower_unicode(arg);
  for (std::string_view suffix : kSuffixes) {
    if (lower.size() >= suffix.size() && lower.ends_with(suffix)) return true;
  }
  return false;
}

namespace {

// `quex DIR` opens the folder; the page asks path_kind and lists it.
bool names_folder(const std::string& arg) {
  struct stat st {};
  return !arg.empty() && stat(arg.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<std::string> collect_command_line(int argc, const char* const* argv,
                                              std::ostream& log) {
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  log_command_line(args, log);
  return select_documents(args);
}

void log_command_line(const std::vector<std::string>& args, std::ostream& log) {
  for (const std::string& arg : args) log << "[QUEX] CLI arg: " << log_text(arg) << '\n';
  log.flush();
}

std::vector<std::string> select_documents(const std::vector<std::string>& operands) {
  std::vector<std::string> selected;
  for (const std::string& arg : operands)
    if (is_markdown_argument(arg) || names_folder(arg)) selected.push_back(arg);
  return selected;
}

Json take_pending_open(PendingOpen& pending) {
  Json out = Json::array();
  // Arguments are bytes on this platform; the page receives text that maps back to them.
  for (auto& path : pending.take()) out.push_back(path_to_page(path));
  return out;
}

}  // namespace quex
