// The box an image takes in the page before it is decoded: its size read from the header of its
// bytes, so the page can lay it out at its real size from the first paint.
#pragma once

#include <optional>
#include <string_view>

namespace quex {

/// The size an image shows at by itself, in CSS pixels.
struct ImageBox {
  double width;
  double height;
  /// True when only the shape is known (an SVG with a viewBox and no absolute width or height):
  /// the web view then makes it as wide as the column, `width` : `height` giving the proportion.
  bool ratio_only = false;
};

/// The box a PNG, JPEG (its Exif orientation applied, as the web view draws it), GIF, WebP, BMP
/// or SVG (`width`, `height`, `viewBox` of its root element) declares. Nothing for other bytes,
/// a header cut short, or sizes that are zero, negative or not numbers.
std::optional<ImageBox> image_box(std::string_view bytes);

/// The box of an SVG document's root element, as the web view sizes an image of it: absolute
/// lengths in CSS pixels, a missing one taken from the viewBox's proportion, or else the
/// default of 300 × 150.
std::optional<ImageBox> svg_box(std::string_view text);

}  // namespace quex
