// A file's media type by its extension: one table for the page's files, document images and
// the page's own use, built from native/data/media_types.json.
#pragma once

#include <span>
#include <string_view>

namespace quex {

/// What a type is for: the page's own code and text, a font, or a picture a document may show.
enum class MediaKind { page, font, image };

/// One row; its texts are string literals.
struct MediaType {
  const char* extension;  // lower case, no dot
  const char* type;
  MediaKind kind;
};

/// Every row of the table, in its order.
std::span<const MediaType> media_types();

/// The row for `extension` (any case, no dot); nullptr when the table has none.
const MediaType* find_media_type(std::string_view extension);

/// The type of any file whose type is unknown.
inline constexpr const char* kUnknownMediaType = "application/octet-stream";

}  // namespace quex
