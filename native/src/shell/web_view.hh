// The web view: its context, data folder, settings and the guards that keep it on our page.
#pragma once

#include "shell.hh"

namespace quex {

/// Creates the web view for the shell (with bridge, scheme, guards); nullptr if it cannot be.
WebKitWebView* create_web_view(Shell& shell);

}  // namespace quex
