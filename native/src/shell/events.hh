// Events from the host to the page.
#pragma once

#include <string>

#include "json_text.hh"
#include "shell.hh"
#include "text.hh"

namespace quex {

/// Sends `name` with `payload` to the page's listeners. Callable from any thread; delivered on
/// the main thread, and dropped when the view is gone or shows another page.
void emit_to_page(Shell& shell, const std::string& name, const Json& payload);

}  // namespace quex
