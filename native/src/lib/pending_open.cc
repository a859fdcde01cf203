// The pending-open queue.
#include "pending_open.hh"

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
  static constexpr std::array<std::string_view, 4> kSuffixes = {".md", ".markdown", ".mdown", ".mkd"};
  const std::string lower = to_lower_unicode(arg);
  for (std::string_view suffix : kSuffixes) {
    if (lower.size() >= suffix.size() && lower.ends_with(suffix)) return true;
  }
  return false;
}

Json take_pending_open(PendingOpen& pending) {
  Json out = Json::array();
  // Arguments are bytes on this platform; the page receives text that maps back to them.
  for (auto& path : pending.take()) out.push_back(path_to_page(path));
  return out;
}

}  // namespace quex
