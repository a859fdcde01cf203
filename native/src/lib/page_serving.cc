// How the page's own files are served. The browser tests' server reads the policy and the type
// table from this file, so both keep their plain one-entry-per-line form.
#include "page_serving.hh"

#include <array>
#include <utility>

namespace quex {

// Scripts only from the page itself (no inline script, no eval); images also from data:, blob:
// and https: (never plain http); the page connects to nothing but itself.
const char* const kContentSecurityPolicy =
    "default-src 'self'; "
    "img-src 'self' data: blob: https:; "
    "style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; "
    "script-src 'self'; "
    "connect-src 'self'";

const char* page_mime_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, const char*>, 12> kTypes = {{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain"},
  }};
  for (const auto& [ext, mime] : kTypes)
    if (path.ends_with(ext)) return mime;
  return "application/octet-stream";
}

}  // namespace quex
