// How the page's own files are served: the content policy and the types by extension.
#pragma once

#include <string_view>

namespace quex {

/// The content-security policy sent with every page response (native/data/content_policy.json).
extern const char* const kContentSecurityPolicy;

/// The MIME type a page file is served with, by its extension; unknown ones are plain bytes.
const char* page_mime_type(std::string_view path);

}  // namespace quex
