// The quex:// scheme that serves the page embedded in the executable.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quex {

/// The content-security policy sent with every page response.
extern const char* const kContentSecurityPolicy;

/// Registers the scheme on `context`: secure (so the clipboard works), serving only files that
/// exist in the embedded page, everything else answered with 404.
void register_page_scheme(WebKitWebContext* context);

/// The injected bridge script, from the embedded resources.
std::string bridge_script();

/// The MIME type the page's files are served with, by extension.
const char* page_mime_type(const std::string& path);

}  // namespace quex
