// Launching for the host: GIO's default application, or a new process of this program.
#include "launchers.hh"

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "url_opener.hh"

namespace quex {
namespace {

// Under automation a test may ask to have launches written down rather than made. Ignored in
// normal runs, so the environment can never turn a user's click into a file write.
std::optional<std::string> test_log(bool automation, const char* var) {
  if (!automation) return std::nullopt;
  const char* value = std::getenv(var);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> append_line(const std::string& log, const std::string& path) {
  FILE* f = std::fopen(log.c_str(), "a");
  if (!f) return "cannot write " + log;
  const std::string line = path + "\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) return "cannot write " + log;
  return std::nullopt;
}

}  // namespace

std::string own_executable(const char* argv0) {
  // The kernel names the file actually running, whatever the launcher put in argv[0] (a bare
  // name, a relative path, anything at all with exec -a). Read now, at start: once the binary is
  // replaced (an upgrade, a rebuild) the link reads "… (deleted)", while the path read now then
  // holds the new program.
  g_autofree char* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (exe) return exe;
  if (!argv0 || !*argv0) return "";
  if (std::string(argv0).find('/') != std::string::npos) {
    g_autofree char* absolute = g_canonicalize_filename(argv0, nullptr);
    return absolute;
  }
  g_autofree char* found = g_find_program_in_path(argv0);
  return found ? std::string(found) : std::string();
}

PathLauncher file_launcher(bool automation) {
  return [automation](const std::string& path) -> std::optional<std::string> {
    if (auto log = test_log(automation, "QUEX_TEST_OPENED_LOG")) return append_line(*log, path);
    return open_file_with_system(path);
  };
}

PathLauncher window_launcher(std::string executable, bool automation) {
  return [executable = std::move(executable), automation](const std::string& path) -> std::optional<std::string> {
    if (auto log = test_log(automation, "QUEX_TEST_WINDOW_LOG")) return append_line(*log, path);
    if (executable.empty()) return std::string("cannot find this program's executable");
    // The test driver starts the program with --automation first; a window opened from one so
    // started is started the same way, and one opened by a user never gets it.
    std::vector<std::string> args = {executable};
    if (automation) args.emplace_back("--automation");
    // A file whose name begins with a dash is still a file.
    args.emplace_back("--");
    args.push_back(path);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    g_autoptr(GError) error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib detaches the child (it is reparented), so no zombie
    // is left and nothing here waits for it.
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_STDIN_FROM_DEV_NULL, nullptr, nullptr, nullptr, &error))
      return std::string(error ? error->message : "unknown error");
    return std::nullopt;
  };
}

}  // namespace quex
