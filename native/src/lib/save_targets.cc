#include "save_targets.hh"

namespace quex {

Result<std::string> SaveTargets::writable(const std::string& path, std::string_view command,
                                          std::string_view page_path) const {
  if (allowed_.count(path)) return path;
  return Failure{"permission denied: " + std::string(command) +
                 " may only write to a path chosen in the save dialog: " + std::string(page_path)};
}

}  // namespace quex
