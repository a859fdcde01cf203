// The allow-list gate in front of the system's URL opener.
#include "open_external.hh"

#include <glib.h>

#include <memory>

#include "error_kinds.hh"
#include "text.hh"

namespace quex {
namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Parsers disagree on these before the host ("a.com\n@b.com", "a.com\@b.com", "a b.com"): the
// page's parser may show one site while the system's opens another, so such text is refused.
bool ambiguous_authority(std::string_view authority) {
  for (const char ch : authority) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_control(c) || c == ' ' || c == '\\') return true;
  }
  return false;
}

// GLib's reading of the address, serialised again: what the system opens is exactly what was
// checked. Web addresses need "//" and a host; nothing anywhere may be a control character.
std::optional<std::string> reserialise(const std::string& url, bool web) {
  for (const char ch : url)
    if (is_control(static_cast<unsigned char>(ch))) return std::nullopt;
  if (web) {
    const size_t colon = url.find(':');
    if (url.compare(colon + 1, 2, "//") != 0) return std::nullopt;
    const size_t start = colon + 3;
    const size_t end = url.find_first_of("/?#", start);
    if (ambiguous_authority(std::string_view(url).substr(start, end - start))) return std::nullopt;
  }
  const auto flags =
      static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE | G_URI_FLAGS_PARSE_RELAXED);
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(url.c_str(), flags, nullptr), g_uri_unref);
  if (!uri) return std::nullopt;
  if (web) {
    const char* host = g_uri_get_host(uri.get());
    if (!host || *host == '\0') return std::nullopt;
  }
  std::unique_ptr<char, decltype(&g_free)> text(g_uri_to_string(uri.get()), g_free);
  return std::string(text.get());
}

}  // namespace

Result<std::monostate> open_external(const std::string& url, const UrlOpener& opener) {
  const std::string lower = to_lower_unicode(url);
  const bool web = lower.starts_with("http://") || lower.starts_with("https://");
  if (!web && !lower.starts_with("mailto:")) return Failure{error_kind("link_scheme").with(url)};
  const std::optional<std::string> address = reserialise(url, web);
  if (!address) return Failure{error_kind("link_invalid").with(log_text(url))};
  if (std::optional<std::string> err = opener(*address)) return Failure{error_kind("link_failed").with(*err)};
  return std::monostate{};
}

}  // namespace quex
