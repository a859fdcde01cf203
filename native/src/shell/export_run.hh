// The command line's export as the page runs it: the job handed over once, and its end.
#pragma once

#include "command_table.hh"
#include "shell.hh"

namespace quex {

/// The page's `take_export_job`: the job once, then null.
Result<Json> run_take_export_job(Shell& shell, const CallArgs& args);

/// The page's `finish_export_job`: the written path (or, with `error`, why there is none) is
/// reported, and the program ends once the page has its answer.
Result<Json> run_finish_export_job(Shell& shell, const CallArgs& args);

}  // namespace quex
