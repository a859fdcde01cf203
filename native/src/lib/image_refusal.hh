// Whether the web view may decode an image: the image limits applied to it and to the images
// it embeds, which the web view draws with it.
#pragma once

#include <string_view>

#include "image_limits.hh"

namespace quex {

/// Which bound an image is past, if any.
enum class ImageRefusal { none, bytes, pixels, svg };

/// Whether the web view may decode `bytes`, drawn as `mime`: held to `limits` (bytes; the pixels
/// a raster header declares, whatever the type says; an SVG's elements drawn, entities refused).
/// An SVG counts with it the data: images it embeds and those of the data: style sheets it
/// applies, which the web view draws with it, a few levels deep; one that does not decode, or
/// lies deeper, is refused. As the web view may read an SVG so, one holding a zero byte is read
/// as UTF-16 of either byte order too, and one holding an escape byte as ISO-2022-JP.
ImageRefusal image_refusal(std::string_view bytes, std::string_view mime, const ImageLimits& limits);

}  // namespace quex
