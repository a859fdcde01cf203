// Fixtures shared by the core tests: temporary folders, files, running quex-invoke.
#pragma once

#include <string>

namespace quex::testing {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  /// path() + "/" + rel
  std::string at(const std::string& rel) const { return path_ + "/" + rel; }
  /// Writes `bytes` to `rel`, creating parent folders.
  std::string write(const std::string& rel, const std::string& bytes) const;
  /// Creates the folder `rel` and its parents.
  std::string mkdir(const std::string& rel) const;

 private:
  std::string path_;
};

/// Changes the current folder for the lifetime of the object.
class ChangeDir {
 public:
  explicit ChangeDir(const std::string& dir);
  ~ChangeDir();

 private:
  std::string old_;
};

/// Sets a file's last-write time (seconds and nanoseconds since 1970; may be negative).
void set_mtime(const std::string& path, long long sec, long nsec = 0);

/// What a quex-invoke run printed.
struct InvokeRun {
  int exit_code;
  std::string out;
  std::string err;
};

/// Runs quex-invoke with the command and its JSON arguments, waiting for it to end.
InvokeRun run_invoke(const std::string& command, const std::string& json_args);

}  // namespace quex::testing
