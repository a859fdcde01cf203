// Image boxes from headers: raster sizes turned by their Exif orientation, SVG root lengths.
#include "image_box.hh"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "image_limits.hh"
#include "text.hh"

namespace quex {
namespace {

// Larger declared sizes are not trusted to lay anything out.
constexpr double kMaxSide = 1e7;
// What the web view gives an SVG image that says nothing of its size.
constexpr double kDefaultWidth = 300;
constexpr double kDefaultHeight = 150;

uint32_t byte_at(std::string_view b, size_t at) { return static_cast<unsigned char>(b[at]); }

uint32_t read16(std::string_view b, size_t at, bool big) {
  return big ? byte_at(b, at) << 8 | byte_at(b, at + 1) : byte_at(b, at) | byte_at(b, at + 1) << 8;
}

uint32_t read32(std::string_view b, size_t at, bool big) {
  return big ? read16(b, at, true) << 16 | read16(b, at + 2, true)
             : read16(b, at, false) | read16(b, at + 2, false) << 16;
}

// The orientation tag of an Exif block (the TIFF structure after "Exif\0\0"); 1 when absent.
uint32_t tiff_orientation(std::string_view tiff) {
  if (tiff.size() < 8) return 1;
  const bool big = tiff.starts_with("MM");
  if (!big && !tiff.starts_with("II")) return 1;
  const size_t ifd = read32(tiff, 4, big);
  if (ifd > tiff.size() - 2) return 1;
  const size_t entries = read16(tiff, ifd, big);
  for (size_t i = 0; i < entries; ++i) {
    const size_t at = ifd + 2 + i * 12;
    if (at + 12 > tiff.size()) return 1;
    if (read16(tiff, at, big) == 0x0112 && read16(tiff, at + 2, big) == 3) return read16(tiff, at + 8, big);
  }
  return 1;
}

// The Exif orientation of a JPEG: the segments before its first frame or scan are walked, each
// by its own length; 1 when there is none or the walk runs off the bytes.
uint32_t jpeg_orientation(std::string_view b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (byte_at(b, at) != 0xFF) return 1;
    const uint32_t marker = byte_at(b, at + 1);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9 || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xCC))
      return 1;
    const size_t length = read16(b, at + 2, true);
    if (length < 2) return 1;
    const std::string_view body = b.substr(at + 4, std::min<size_t>(length - 2, b.size() - at - 4));
    if (marker == 0xE1 && body.starts_with(std::string_view("Exif\0\0", 6))) return tiff_orientation(body.substr(6));
    at += 2 + length;
  }
  return 1;
}

bool sane(double side) { return std::isfinite(side) && side > 0 && side <= kMaxSide; }

std::optional<ImageBox> raster_box(std::string_view bytes) {
  const std::optional<ImageSize> size = raster_size(bytes);
  if (!size) return std::nullopt;
  ImageBox box{static_cast<double>(size->width), static_cast<double>(size->height)};
  if (!sane(box.width) || !sane(box.height)) return std::nullopt;
  // Orientations 5 to 8 turn the picture a quarter: it shows with its sides swapped.
  const uint32_t orientation = bytes.starts_with("\xFF\xD8\xFF") ? jpeg_orientation(bytes) : 1;
  if (orientation >= 5 && orientation <= 8) std::swap(box.width, box.height);
  return box;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trimmed(std::string_view v) {
  while (!v.empty() && is_space(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_space(v.back())) v.remove_suffix(1);
  return v;
}

// A number at the start of `v`, moving `v` past it.
std::optional<double> take_number(std::string_view& v) {
  if (v.starts_with('+')) v.remove_prefix(1);
  double out = 0;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), out);
  if (error != std::errc()) return std::nullopt;
  v.remove_prefix(static_cast<size_t>(end - v.data()));
  return out;
}

// What a width or height attribute says: a length in CSS pixels, nothing said (missing, "auto",
// a percentage, which an image does not resolve), or something this reader cannot tell.
struct Length {
  enum { absolute, unsaid, unknown } kind;
  double px;
};

Length svg_length(std::optional<std::string_view> attr) {
  if (!attr) return {Length::unsaid, 0};
  std::string_view v = trimmed(*attr);
  if (v.empty() || to_lower_ascii(std::string(v)) == "auto") return {Length::unsaid, 0};
  const std::optional<double> number = take_number(v);
  if (!number) return {Length::unknown, 0};
  if (v == "%") return {Length::unsaid, 0};
  static constexpr std::array<std::pair<std::string_view, double>, 8> kUnits = {{
      {"", 1},
      {"px", 1},
      {"pt", 96.0 / 72},
      {"pc", 16},
      {"in", 96},
      {"cm", 96 / 2.54},
      {"mm", 96 / 25.4},
      {"q", 96 / 101.6},
  }};
  const std::string unit = to_lower_ascii(std::string(v));
  for (const auto& [name, scale] : kUnits)
    if (unit == name)
      return sane(*number * scale) ? Length{Length::absolute, *number * scale} : Length{Length::unknown, 0};
  return {Length::unknown, 0};  // font-relative units and anything else
}

// The proportion of a viewBox ("min-x min-y width height"), when its width and height are positive.
std::optional<std::pair<double, double>> view_box(std::optional<std::string_view> attr) {
  if (!attr) return std::nullopt;
  std::string_view v = *attr;
  double numbers[4];
  for (double& n : numbers) {
    while (!v.empty() && (is_space(v.front()) || v.front() == ',')) v.remove_prefix(1);
    const std::optional<double> got = take_number(v);
    if (!got) return std::nullopt;
    n = *got;
  }
  if (!trimmed(v).empty() || !sane(numbers[2]) || !sane(numbers[3])) return std::nullopt;
  return std::pair{numbers[2], numbers[3]};
}

// The attributes of the root element's start tag.
struct RootTag {
  std::optional<std::string_view> width, height, view_box;
};

// Skips the prolog (declaration, comments, processing instructions, a doctype) to the first
// element; its attributes when it is an <svg>, nothing otherwise or when the text ends first.
std::optional<RootTag> svg_root(std::string_view t) {
  size_t at = t.find('<');
  while (at != std::string_view::npos) {
    const std::string_view rest = t.substr(at);
    size_t next = std::string_view::npos;
    if (rest.starts_with("<!--")) next = t.find("-->", at + 4);
    else if (rest.starts_with("<?")) next = t.find("?>", at + 2);
    else if (rest.starts_with("<!")) next = t.find(rest.find('[') < rest.find('>') ? "]>" : ">", at + 2);
    else break;
    if (next == std::string_view::npos) return std::nullopt;
    at = t.find('<', next);
  }
  if (at == std::string_view::npos) return std::nullopt;
  size_t i = at + 1;
  while (i < t.size() && !is_space(t[i]) && t[i] != '>' && t[i] != '/') ++i;
  std::string_view name = t.substr(at + 1, i - at - 1);
  if (const size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  if (name != "svg") return std::nullopt;
  RootTag root;
  for (;;) {
    while (i < t.size() && is_space(t[i])) ++i;
    if (i >= t.size()) return std::nullopt;
    if (t[i] == '>' || t[i] == '/') return root;
    const size_t name_at = i;
    while (i < t.size() && !is_space(t[i]) && t[i] != '=' && t[i] != '>' && t[i] != '/') ++i;
    const std::string_view attr = t.substr(name_at, i - name_at);
    while (i < t.size() && is_space(t[i])) ++i;
    if (i >= t.size() || t[i] != '=') continue;
    ++i;
    while (i < t.size() && is_space(t[i])) ++i;
    if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) return std::nullopt;
    const size_t close = t.find(t[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view value = t.substr(i + 1, close - i - 1);
    i = close + 1;
    if (attr == "width") root.width = value;
    else if (attr == "height") root.height = value;
    else if (attr == "viewBox") root.view_box = value;
  }
}

}  // namespace

std::optional<ImageBox> svg_box(std::string_view text) {
  const std::optional<RootTag> root = svg_root(text);
  if (!root) return std::nullopt;
  const Length w = svg_length(root->width), h = svg_length(root->height);
  if (w.kind == Length::unknown || h.kind == Length::unknown) return std::nullopt;
  const auto ratio = view_box(root->view_box);
  const bool has_w = w.kind == Length::absolute, has_h = h.kind == Length::absolute;
  if (has_w && has_h) return ImageBox{w.px, h.px};
  if (ratio && has_w) return ImageBox{w.px, w.px * ratio->second / ratio->first};
  if (ratio && has_h) return ImageBox{h.px * ratio->first / ratio->second, h.px};
  if (ratio) return ImageBox{ratio->first, ratio->second, true};
  return ImageBox{has_w ? w.px : kDefaultWidth, has_h ? h.px : kDefaultHeight};
}

std::optional<ImageBox> image_box(std::string_view bytes) {
  if (std::optional<ImageBox> box = raster_box(bytes)) return box;
  if (raster_size(bytes)) return std::nullopt;  // a raster with a size past belief
  return svg_box(bytes);
}

}  // namespace quex
