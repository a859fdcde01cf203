// The addresses the web view may show: our page and its diagram frame.
#pragma once

#include <string_view>

namespace quex {

/// True for our page's address, with or without a fragment: the only page the bridge serves.
bool is_page_address(std::string_view uri);

/// True where the web view may navigate: our page, its diagram frame, and (for the driver, under
/// automation only) the blank page it starts on.
bool navigation_allowed(std::string_view uri, bool automation);

}  // namespace quex
