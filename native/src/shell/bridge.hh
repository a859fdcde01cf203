// The command bridge: page messages to host commands and shell facilities.
#pragma once

#include "shell.hh"

namespace quex {

/// Installs the injected script (into our page only) and the message handler on `manager`.
void install_bridge(Shell& shell, WebKitUserContentManager* manager);

}  // namespace quex
