// Native open and save dialogs, answered asynchronously.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command_args.hh"
#include "command_table.hh"
#include "shell.hh"

namespace quex {

/// The chosen path, or nullopt when the user cancelled.
using DialogDone = std::function<void(std::optional<std::string>)>;

/// Shows the open dialog over the shell's window, titled `title` (the toolkit's own title
/// without one).
void show_open_dialog(Shell& shell, const std::vector<DialogFilter>& filters, const std::optional<std::string>& title,
                      DialogDone done);

/// Shows the save dialog (it asks before overwriting) proposing `default_path`, titled as above.
void show_save_dialog(Shell& shell, const std::string& default_path, const std::optional<std::string>& title,
                      DialogDone done);

/// Shows the folder chooser, titled as above.
void show_folder_dialog(Shell& shell, const std::optional<std::string>& title, DialogDone done);

/// The page's `dialog_open`, `dialog_save` and `dialog_open_folder`: the chosen path, or null.
void run_dialog_open(Shell& shell, const CallArgs& args, Respond respond);
/// The path chosen here becomes one the page may write to.
void run_dialog_save(Shell& shell, const CallArgs& args, Respond respond);
void run_dialog_open_folder(Shell& shell, const CallArgs& args, Respond respond);

}  // namespace quex
