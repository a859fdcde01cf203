/*
 * Addresses are compared as exact text, never parsed: after the page's own address only "#" may
 * follow, and the navigation rule builds on that.
 */
#include "page_address.hh"

#include "identity.hh"

namespace quex {

bool is_page_address(std::string_view uri) {
  const std::string_view page = identity::kPageUri;
  return uri.substr(0, page.size()) == page && (uri.size() == page.size() || uri[page.size()] == '#');
}

bool navigation_allowed(std::string_view uri, bool automation) {
  return is_page_address(uri) || uri == identity::kDiagramFrameUri || (automation && uri == "about:blank");
}

}  // namespace quex
