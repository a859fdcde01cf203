// What a local file is to the desktop: something its default application opens, or something
// that would run (a launcher, a program, a script), told by what the file is, not by its name alone.
#pragma once

#include <optional>
#include <string>

namespace quex {

/// Why a file may not be handed to the desktop's default application.
enum class Refusal {
  launcher,    // a desktop entry: opening it runs its Exec line
  program,     // a binary or an archive the desktop runs (ELF, Windows, Java, AppImage, …)
  script,      // a "#!" first line, or a script language's name
  unreadable,  // not a regular file we can read
};

/// A file looked at through its links.
struct DesktopFile {
  /// The file the links lead to (absolute, no links left); the written path when it cannot be resolved.
  std::string target;
  /// Set when the file must not be handed over.
  std::optional<Refusal> refusal;
};

/// Resolves every link of `path` (absolute), then judges the file by its content's first bytes
/// (a "#!" line, ELF or Windows program headers, a "[Desktop Entry]" group), by its execute bits,
/// and by the name of both the link and its target, ignoring letter case and trailing dots and
/// spaces ("app.desktop." is a launcher too).
DesktopFile examine_for_desktop(const std::string& path);

/// The refusal's name as the page receives it: "launcher", "program", "script" or "unreadable".
const char* refusal_name(Refusal refusal);

/// Whether a folder is part of the system rather than a folder of documents: "/", a folder right
/// below it ("/usr", "/home", "/tmp"), anything within /proc, /sys, /dev or /run, and the home
/// folder itself. A link never opens one of these as the folder of documents.
bool is_system_folder(const std::string& path);

}  // namespace quex
