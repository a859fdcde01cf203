// Command-line collection and the pending-open queue.
#include "pending_open.hh"

#include <sys/stat.h>

#include <array>

namespace quex {

std::vector<std::string> PendingOpen::take() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.swap(paths_);
  return out;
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
  std::vector<std::string> selected;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    log << "[QUEX] CLI arg: " << log_text(arg) << '\n';
    if (is_markdown_argument(arg) || names_folder(arg)) selected.push_back(arg);
  }
  log.flush();
  return selected;
}

Json take_pending_open(PendingOpen& pending) {
  Json out = Json::array();
  // Arguments are bytes on this platform; the page receives text that maps back to them.
  for (auto& path : pending.take()) out.push_back(path_to_page(path));
  return out;
}

}  // namespace quex
