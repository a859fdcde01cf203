// How much an image may ask of the page: what its header says it decodes to, and how many
// elements an SVG draws and which texts in it may embed other images. Read cheaply from the
// bytes, before the web view decodes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quex {

/// The bounds an image is held to. A decoded raster image takes 4 bytes a pixel, so the pixel
/// bound keeps one image under about 400 MB in the web process. An SVG element drawn costs the
/// web view some 4 to 7 KB (measured: 10^5 drawn through nested `<use>` took 770 MB more, 10^6
/// passed 3 GB within 7 s), so the SVG bound keeps one image to some 350 MB.
struct ImageLimits {
  /// Bytes read from the file at most (64 MiB); the data URL the page receives is a third more.
  size_t max_bytes = size_t{64} << 20;
  /// Pixels a raster image may declare (width × height).
  uint64_t max_pixels = 100'000'000;
  /// Elements an SVG may draw, each `<use>` counting again everything its target draws.
  uint64_t max_svg_elements = 50'000;
};

struct ImageSize {
  uint64_t width;
  uint64_t height;
};

/// The size a PNG, JPEG, GIF, WebP or BMP declares, recognised by its signature (not its name:
/// the web view decodes what the bytes are). Nothing for other bytes, or a header cut short
/// (nothing the web view could decode either).
std::optional<ImageSize> raster_size(std::string_view bytes);

/// What an SVG document is refused for, if anything.
enum class SvgVerdict {
  fine,
  declares_entities,  // a DOCTYPE with an internal subset, or an ENTITY declaration
  too_many_elements,  // more than the limit drawn, counting what each `<use>` repeats
  circular,           // a `<use>` that draws itself, directly or not
};

/// What an SVG draws, and the texts in it that may embed other images.
struct SvgMeasure {
  SvgVerdict verdict;
  /// Elements drawn, counting what each `<use>` repeats (past the limit: the limit and one).
  uint64_t drawn;
  /// Attribute values, style sheets and processing instructions that may name a data: address,
  /// references undone.
  std::vector<std::string> embedded;
};

/// Counts the elements of an SVG by scanning its text (no parsing into a tree), following
/// `<use>` and `<feImage>` references to elements of the same document.
SvgMeasure measure_svg(std::string_view text, uint64_t max_elements);

/// The verdict of `measure_svg`.
SvgVerdict check_svg(std::string_view text, uint64_t max_elements);

}  // namespace quex
