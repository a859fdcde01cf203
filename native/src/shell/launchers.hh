// What the host's open_local and open_window commands start: an application, another window.
#pragma once

#include <string>

#include "open_local.hh"

namespace quex {

/// This program's executable as an absolute path, found once at start: the kernel's
/// /proc/self/exe, else `argv0` (made absolute, or looked up on PATH for a bare name); "" when
/// neither works.
std::string own_executable(const char* argv0);

/// The desktop's default application for a file. Under automation with QUEX_TEST_OPENED_LOG set,
/// the path and a newline are appended to that file instead.
PathLauncher file_launcher(bool automation);

/// A second, detached process of `executable` showing the document, started as
/// "EXE PATH" ("EXE --automation PATH" under automation). Under automation with
/// QUEX_TEST_WINDOW_LOG set, the path and a newline are appended to that file instead.
PathLauncher window_launcher(std::string executable, bool automation);

}  // namespace quex
