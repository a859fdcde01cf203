// The web view: its context, data folder, settings and the guards that keep it on our page.
#pragma once

#include "shell.hh"

namespace quex {

/// Creates the web view for the shell (with bridge, scheme, guards); nullptr if it cannot be.
WebKitWebView* create_web_view(Shell& shell);

/// Whether a navigation to `uri` may go ahead: our page only, fragment changes aside.
bool navigation_allowed(const char* uri, bool automation);

}  // namespace quex
