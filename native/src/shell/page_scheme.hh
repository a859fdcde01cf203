// The quex:// scheme that serves the page embedded in the executable.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quex {

/// Registers the scheme on `context`: secure (so the clipboard works), serving only files that
/// exist in the embedded page, everything else answered with 404.
void register_page_scheme(WebKitWebContext* context);

/// The injected bridge script, from the embedded resources.
std::string bridge_script();

}  // namespace quex
