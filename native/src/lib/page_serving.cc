// How the page's own files are served. Both facts are data under native/data, which the
// browser tests' server reads too.
#include "page_serving.hh"

#include "media_types.hh"

namespace quex {

const char* const kContentSecurityPolicy =
#include "content_policy.inc"
    ;

const char* page_mime_type(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return kUnknownMediaType;
  const MediaType* row = find_media_type(path.substr(dot + 1));
  return row ? row->type : kUnknownMediaType;
}

}  // namespace quex
