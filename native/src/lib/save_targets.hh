// Where the page may write: exactly the paths the save dialog handed it.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "result.hh"

namespace quex {

/// The files the page may write: exactly the paths the save dialog handed it (or the export
/// job names), and nothing else.
class SaveTargets {
 public:
  void allow(const std::string& path) { allowed_.insert(path); }
  /// `path`, or the refusal naming `command` and `page_path` (the path as the page sent it).
  Result<std::string> writable(const std::string& path, std::string_view command,
                               std::string_view page_path) const;

 private:
  std::set<std::string> allowed_;
};

}  // namespace quex
