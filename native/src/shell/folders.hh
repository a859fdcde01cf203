// The open folder: listing it for the page, and closing it.
#pragma once

#include "command_table.hh"
#include "shell.hh"

namespace quex {

/// The page's `list_folder`: lists on a worker thread and answers on the UI thread. Every request
/// answers, but only the newest list_folder or close_folder sets the open folder.
void run_list_folder(Shell& shell, const CallArgs& args, Respond respond);

/// The page's `close_folder`: no open folder, and no watch over it.
Result<Json> run_close_folder(Shell& shell, const CallArgs& args);

}  // namespace quex
