// The `watch_file` command: one polling thread for the most recently watched file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace quex {

/// The watch generation: the watcher whose generation equals the current value may keep
/// running; every other one ends at its next cycle. Must outlive the watcher threads (the
/// host keeps it for the whole process).
struct WatchGen {
  std::atomic<uint64_t> value{0};
  /// Watcher threads still running; for tests and diagnostics only.
  std::atomic<int> live{0};
  /// Polls made by all watchers so far; for tests and diagnostics only.
  std::atomic<uint64_t> polls{0};
};

/// How often a watcher looks at the file, and the least time between two reports.
struct WatchTiming {
  std::chrono::milliseconds poll{500};
  std::chrono::milliseconds min_notify_gap{300};
};

/// Hands the `file-changed` payload (the path exactly as passed) to the event channel. Called
/// on the watcher thread.
using EmitFileChanged = std::function<void(const std::string& path)>;

/// Starts a detached watcher for `path` after retiring the previous one. Never fails; if no
/// thread can be started the watch is dropped and reported on standard error.
void watch_file(WatchGen& gen, const std::string& path, EmitFileChanged emit, WatchTiming timing = {});

}  // namespace quex
