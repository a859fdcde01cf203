// Printing on paper: the system's print dialog over the window, on the page's print layout.
#pragma once

#include <functional>

#include "command_table.hh"
#include "shell.hh"

namespace quex {

/// Called once, on the main thread: true when something was printed, false when the reader
/// cancelled, or the error text.
using PrintDone = std::function<void(Result<bool>)>;

/// Shows the print dialog for the view's page and prints what the reader chooses, answering
/// once printing is over (the page keeps its print layout until then). Under automation,
/// QUEX_TEST_PRINT_DIALOG answers instead of the reader: empty for Cancel, or a file the page
/// is printed to as PDF.
void print_with_dialog(Shell& shell, PrintDone done);

/// The page's `print_document`: true once printed, false when cancelled.
void run_print_document(Shell& shell, const CallArgs& args, Respond respond);

}  // namespace quex
