// The page's file writing: only where the save dialog pointed in this process.
#pragma once

#include "command_table.hh"
#include "shell.hh"

namespace quex {

/// The page's `write_text_file` (`contents` as UTF-8) and `write_binary_file` (`base64`'s bytes).
/// Anywhere the save dialog did not point is refused without effect.
Result<Json> run_write_text_file(Shell& shell, const CallArgs& args);
Result<Json> run_write_binary_file(Shell& shell, const CallArgs& args);

}  // namespace quex
