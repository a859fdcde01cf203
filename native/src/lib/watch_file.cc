// Polling the last-write time of the watched file (every 500 ms in the program).
#include "watch_file.hh"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <system_error>
#include <thread>

#include "text.hh"

namespace quex {
namespace {

using Clock = std::chrono::steady_clock;

// Last-write time in ms since 1970, following links; nullopt when unreadable or before 1970.
std::optional<uint64_t> last_write_ms(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000 + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 1000000;
}

void watch_loop(WatchGen& gen, uint64_t my_gen, const std::string& path, const EmitFileChanged& emit,
                WatchTiming timing) {
  std::optional<uint64_t> baseline;
  // Starts 10 s in the past so that the first change is reported at once.
  Clock::time_point last_notify = Clock::now() - std::chrono::seconds(10);
  while (gen.value.load() == my_gen) {
    std::this_thread::sleep_for(timing.poll);
    const std::optional<uint64_t> now_ms = last_write_ms(path);
    // A change is a new time, or the file gone; the first time seen (again) is only the baseline.
    const bool changed = baseline && now_ms != baseline;
    if (changed && Clock::now() - last_notify >= timing.min_notify_gap) {
      try {
        emit(path);
      } catch (...) {
        // A failed emission (the window closing) must not end the watch.
      }
      last_notify = Clock::now();
    }
    if (changed || !baseline) baseline = now_ms;
    gen.polls.fetch_add(1);
  }
}

}  // namespace

void watch_file(WatchGen& gen, const std::string& path, EmitFileChanged emit, WatchTiming timing) {
  const uint64_t my_gen = ++gen.value;
  try {
    gen.live.fetch_add(1);
    std::thread([&gen, my_gen, path, emit = std::move(emit), timing] {
      watch_loop(gen, my_gen, path, emit, timing);
      gen.live.fetch_sub(1);
    }).detach();
  } catch (const std::system_error& e) {
    gen.live.fetch_sub(1);
    std::fprintf(stderr, "[QUEX] watch_file: no watcher thread for %s: %s\n", log_text(path).c_str(), e.what());
  }
}

}  // namespace quex
