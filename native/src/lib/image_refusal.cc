// An image and the images it embeds, held to one allowance of the image limits.
#include "image_refusal.hh"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data_address.hh"
#include "encoding.hh"

namespace quex {
namespace {

// How deep images may embed images; deeper ones are refused rather than followed.
constexpr int kEmbeddingDepth = 4;

// One image and everything it embeds, held to one allowance: the web view draws an SVG's
// embedded images (an <image>, <feImage>, an <img> or a CSS background in a <foreignObject>, a
// style sheet's url(), behind an escape too) with it, so they all count as the one image.
class EmbeddingCheck {
 public:
  explicit EmbeddingCheck(const ImageLimits& limits)
      : max_bytes_(limits.max_bytes), pixels_(limits.max_pixels), elements_(limits.max_svg_elements) {}

  // Takes what the image needs from what is left; the bound it is past when that is more.
  ImageRefusal refusal_of(std::string_view bytes, std::string_view mime, int depth) {
    if (bytes.size() > max_bytes_) return ImageRefusal::bytes;
    if (const std::optional<ImageSize> size = raster_size(bytes)) {
      const uint64_t pixels = size->width * size->height;
      if (pixels > pixels_) return ImageRefusal::pixels;
      pixels_ -= pixels;
    }
    // Only an image of this type is drawn as SVG (measured: the web view draws none given as
    // text/xml, with no type or as image/png), and only a sheet of this type is applied (none
    // given as text/plain or with no type): a sheet an SVG imports draws its images with it.
    if (mime == "image/svg+xml") return svg_refusal(bytes, depth);
    if (mime == "text/css") return embedded_refusal({std::string(bytes)}, depth);
    return ImageRefusal::none;
  }

 private:
  // An SVG read every way the web view may read it: as UTF-8; when it holds a zero byte (every
  // '<' of UTF-16 takes one, so without one UTF-16 has no markup) as UTF-16 of either byte order;
  // when it holds an escape byte as ISO-2022-JP, whose escape sequences may split a name that
  // the decoded text has whole ("<us\x1B(Be" is "<use").
  ImageRefusal svg_refusal(std::string_view bytes, int depth) {
    uint64_t drawn = 0;
    std::vector<std::string> embedding;
    if (!measured(bytes, drawn, embedding)) return ImageRefusal::svg;
    if (bytes.find('\0') != std::string_view::npos) {
      for (const bool big_endian : {false, true})
        if (!measured(decode_utf16(bytes, big_endian), drawn, embedding)) return ImageRefusal::svg;
    }
    if (bytes.find('\x1B') != std::string_view::npos && !measured(decode_iso_2022_jp(bytes), drawn, embedding))
      return ImageRefusal::svg;
    elements_ -= drawn;
    return embedded_refusal(embedding, depth);
  }

  // The images `texts` of an image at `depth` name, each taking from what is left.
  ImageRefusal embedded_refusal(const std::vector<std::string>& texts, int depth) {
    for (const std::string& address : embedded_addresses(texts)) {
      if (depth == kEmbeddingDepth) return ImageRefusal::svg;
      const std::optional<DataImage> image = decode_data_address(address);
      if (!image) return ImageRefusal::svg;  // the web view could draw nothing of it
      const ImageRefusal refused = refusal_of(image->bytes, image->mime, depth + 1);
      if (refused != ImageRefusal::none) return refused;
    }
    return ImageRefusal::none;
  }

  // One reading of an SVG against the elements left: false when it is refused; else the most
  // any reading draws, and the texts each may embed from.
  bool measured(std::string_view text, uint64_t& drawn, std::vector<std::string>& embedding) const {
    SvgMeasure m = measure_svg(text, elements_);
    if (m.verdict != SvgVerdict::fine) return false;
    drawn = std::max(drawn, m.drawn);
    for (std::string& e : m.embedded) embedding.push_back(std::move(e));
    return true;
  }

  size_t max_bytes_;  // each image's own bound
  uint64_t pixels_;   // left to all of them
  uint64_t elements_;
};

}  // namespace

ImageRefusal image_refusal(std::string_view bytes, std::string_view mime, const ImageLimits& limits) {
  return EmbeddingCheck(limits).refusal_of(bytes, mime, 0);
}

}  // namespace quex
