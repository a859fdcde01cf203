// URL opening through GIO, which asks the desktop for the scheme's default application.
#include "url_opener.hh"

#include <gio/gio.h>

namespace quex {

std::optional<std::string> open_url_with_system(const std::string& url) {
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  return std::string(error ? error->message : "unknown error");
}

std::optional<std::string> open_file_with_system(const std::string& path) {
  g_autoptr(GError) error = nullptr;
  // The file URI escapes what a URI may not hold (spaces, "#", bytes that are not UTF-8).
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) return std::string(error ? error->message : "unknown error");
  return open_url_with_system(uri);
}

}  // namespace quex
