// The page's alerts and confirmations, shown as the program's own dialogs.
#pragma once

#include "shell.hh"

namespace quex {

/// Answers the view's script dialogs with GTK message dialogs over the window. Under automation
/// the driver answers them instead, unless QUEX_TEST_OWN_DIALOGS is set.
void handle_script_dialogs(Shell& shell);

}  // namespace quex
