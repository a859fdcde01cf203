// Where the page may write: exactly the paths the save dialog handed it.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "result.hh"

namespace quex {

/// The files the page may write: exactly the paths the save dialog handed it (or the export
/// job names), and nothing else; and never a document this window has read, whatever name the
/// dialog was given for it (the document itself, a hard link to it, a link to it).
class SaveTargets {
 public:
  void allow(const std::string& path) { allowed_.insert(path); }
  /// Remembers the file `path` names (links followed) as a document: it is never written.
  void protect(const std::string& path);
  /// `path`, or the refusal naming `command` and `page_path` (the path as the page sent it).
  Result<std::string> writable(const std::string& path, std::string_view command, std::string_view page_path) const;

 private:
  std::set<std::string> allowed_;
  std::set<std::pair<dev_t, ino_t>> documents_;
};

}  // namespace quex
