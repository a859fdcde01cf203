// Files dropped on the window, delivered to the page as `drag-drop` events.
#pragma once

#include "shell.hh"

namespace quex {

/// Makes the window (not the web view) the drop target for file lists.
void accept_file_drops(Shell& shell);

}  // namespace quex
