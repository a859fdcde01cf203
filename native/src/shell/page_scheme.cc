// One handler for the quex scheme, serving the GResource bundle with the content policy.
#include "page_scheme.hh"

#include <libsoup/soup.h>

#include <string>

#include "identity.hh"
#include "page_serving.hh"

namespace quex {

namespace {

// Answers requests for the page's scheme from resources built into the program. The registered
// handler checks the address, looks its path up below this root and passes either the bytes or an
// empty 404 to finish(), which puts the same policy headers on both. The bridge script lies
// outside this root and is read separately, as text for the host to inject.
constexpr const char* kResourceRoot = "/io/github/quex/app";

// Borrows `body`: the stream takes its own reference, so the caller still releases its own. The
// length is given exactly, from the same bytes.
void finish(WebKitURISchemeRequest* request, GBytes* body, int status, const char* reason, const char* mime) {
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The header set replaces the response's own, so the type goes in here too.
  soup_message_headers_append(headers, "Content-Type", mime);
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  // The browser then goes by the declared type instead of guessing from the content, so `mime` has
  // to be right for scripts and styles to load.
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // The slash closes the host name: without it, an origin ending in "app" would also match a host
  // "apple".
  const std::string origin = std::string(identity::kPageOrigin) + "/";
  g_autoptr(GBytes) body = nullptr;
  // Only our host, only plain paths: no "..", no folders.
  if (uri && path && g_str_has_prefix(uri, origin.c_str()) && path[0] == '/' && !strstr(path, "/../") &&
      !g_str_has_suffix(path, "/")) {
    // The path brings its own leading slash: "/index.html" becomes
    // "/io/github/quex/app/index.html".
    const std::string key = std::string(kResourceRoot) + path;
    body = g_resources_lookup_data(key.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  }
  // A refused address and a missing resource both leave `body` null and get the same answer.
  if (!body) {
    g_autoptr(GBytes) empty = g_bytes_new_static("", 0);
    finish(request, empty, 404, "Not Found", "text/plain");
    return;
  }
  finish(request, body, 200, "OK", page_mime_type(path));
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, identity::kScheme, on_page_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, identity::kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, identity::kScheme);
}

std::string bridge_script() {
  g_autoptr(GBytes) bytes =
      g_resources_lookup_data("/io/github/quex/shell/bridge.js", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) return "";
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // Copied by length, not up to a terminator, and the copy outlives the resource bytes released on
  // return.
  return std::string(data, size);
}

}  // namespace quex
