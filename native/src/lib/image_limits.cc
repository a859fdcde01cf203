// Image headers read for their size, and SVG text scanned for what it draws and embeds.
#include "image_limits.hh"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "data_address.hh"

namespace quex {
namespace {

uint32_t be16(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}
uint32_t be32(std::string_view b, size_t at) { return be16(b, at) << 16 | be16(b, at + 2); }
uint32_t le16(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t le24(std::string_view b, size_t at) {
  return le16(b, at) | static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16;
}
uint32_t le32(std::string_view b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

std::optional<ImageSize> png_size(std::string_view b) {
  // Signature, then the IHDR chunk: length, type, width, height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return ImageSize{be32(b, 16), be32(b, 20)};
}

// The frame header (SOF0 to SOF15, less the markers that share the range) gives the size;
// everything before it is a segment with its own length.
std::optional<ImageSize> jpeg_size(std::string_view b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
    const auto marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or scan data with no frame
    const size_t length = be16(b, at + 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 9 > b.size()) return std::nullopt;
      return ImageSize{be16(b, at + 7), be16(b, at + 5)};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// The logical screen, grown by the first frame where it is larger: decoders size the canvas
// to fit that frame.
std::optional<ImageSize> gif_size(std::string_view b) {
  if (b.size() < 10) return std::nullopt;
  ImageSize size{le16(b, 6), le16(b, 8)};
  if (b.size() < 13) return size;
  size_t at = 13;
  if (static_cast<unsigned char>(b[10]) & 0x80) at += 3u << ((static_cast<unsigned char>(b[10]) & 7) + 1);
  while (at < b.size() && b[at] == 0x21) {  // extension blocks: label, then sub-blocks to a zero
    at += 2;
    while (at < b.size() && b[at] != 0) at += 1 + static_cast<unsigned char>(b[at]);
    ++at;
  }
  if (at + 9 <= b.size() && b[at] == 0x2C) {
    size.width = std::max<uint64_t>(size.width, le16(b, at + 1) + uint64_t{le16(b, at + 5)});
    size.height = std::max<uint64_t>(size.height, le16(b, at + 3) + uint64_t{le16(b, at + 7)});
  }
  return size;
}

// Lossy ("VP8 "), lossless ("VP8L") and extended ("VP8X", with the canvas size) headers.
std::optional<ImageSize> webp_size(std::string_view b) {
  if (b.size() < 30) return std::nullopt;
  const std::string_view chunk = b.substr(12, 4);
  if (chunk == "VP8 ") return ImageSize{le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
  if (chunk == "VP8L") {
    const uint32_t bits = le32(b, 21);
    return ImageSize{(bits & 0x3FFF) + 1u, ((bits >> 14) & 0x3FFF) + 1u};
  }
  if (chunk == "VP8X") return ImageSize{le24(b, 24) + 1u, le24(b, 27) + 1u};
  return std::nullopt;
}

std::optional<ImageSize> bmp_size(std::string_view b) {
  if (b.size() < 26) return std::nullopt;
  if (le32(b, 14) == 12) return ImageSize{le16(b, 18), le16(b, 20)};  // the old OS/2 header
  const auto height = static_cast<int32_t>(le32(b, 22));              // negative: stored top-down
  return ImageSize{le32(b, 18), static_cast<uint64_t>(height < 0 ? -int64_t{height} : height)};
}

}  // namespace

std::optional<ImageSize> raster_size(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1a\n")) return png_size(b);
  if (b.starts_with("\xFF\xD8\xFF")) return jpeg_size(b);
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return gif_size(b);
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return webp_size(b);
  if (b.starts_with("BM")) return bmp_size(b);
  return std::nullopt;
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool ends_name(char c) { return is_space(c) || c == '>' || c == '/' || c == '='; }

// The entity and character references of an attribute value replaced, so "&#35;a" is "#a".
std::string unescaped(std::string_view v) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '&') {
      const size_t amp = std::min(v.find('&', i), v.size());
      out.append(v.substr(i, amp - i));
      i = amp - 1;
      continue;
    }
    const size_t semi = v.find(';', i);
    if (semi == std::string_view::npos) {  // nor has any '&' after it: the rest is as written
      out += v.substr(i);
      break;
    }
    const std::string_view ref = v.substr(i + 1, semi - i - 1);
    if (ref.starts_with('#')) {
      const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
      const unsigned long code = std::strtoul(std::string(ref.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10);
      // Only ASCII matters for ids and references here; anything else stays a placeholder byte.
      out += code < 0x80 ? static_cast<char>(code) : '\x80';
    } else {
      for (const auto& [name, c] : kNamed)
        if (ref == name) out += c;
    }
    i = semi;
  }
  return out;
}

std::string_view local_name(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// `text` with each "<![CDATA[" and "]]>" taken out, the text between kept.
std::string without_cdata_markers(std::string_view text) {
  static constexpr std::string_view kOpen = "<![CDATA[", kClose = "]]>";
  std::string out;
  out.reserve(text.size());
  size_t open = text.find(kOpen), close = text.find(kClose);
  for (size_t at = 0;;) {
    const size_t next = std::min({open, close, text.size()});
    out.append(text.substr(at, next - at));
    if (next == text.size()) return out;
    at = next + (next == open ? kOpen.size() : kClose.size());
    if (open < at) open = text.find(kOpen, at);  // each searched again only once passed
    if (close < at) close = text.find(kClose, at);
  }
}

struct Element {
  size_t parent;       // npos for a top-level element
  std::string target;  // the id a reference draws, or ""
};

// A forward scan of the markup: elements in document order with their parents, the first
// element of each id, whether anything declared entities, and the attribute values and style
// sheets that may embed an image. It stops once more elements are written than `cap`: every one
// of them is drawn at least once.
class SvgScan {
 public:
  SvgScan(std::string_view text, uint64_t cap) : t_(text), cap_(cap) {}

  // False when the document declares entities.
  bool run() {
    for (size_t at = t_.find('<'); at != std::string_view::npos; at = t_.find('<', at)) {
      at = markup(at);
      if (at == std::string_view::npos || entities_ || elements.size() > cap_) break;
    }
    // A style sheet the text ends inside still applies.
    if (style_) style_text(style_->from, t_.size());
    return !entities_;
  }

  std::vector<Element> elements;
  std::unordered_map<std::string, size_t> ids;
  std::vector<std::string> embedded;

 private:
  // Reads the markup at `at` (a '<'); gives where the scan goes on, npos at the end.
  size_t markup(size_t at) {
    const std::string_view rest = t_.substr(at);
    if (rest.starts_with("<!--")) return skip_past(at, "-->");
    if (rest.starts_with("<![CDATA[")) return skip_past(at, "]]>");
    if (rest.starts_with("<?")) return instruction(at);
    if (rest.starts_with("<!")) return declaration(at);
    if (rest.starts_with("</")) {
      if (!open_.empty()) {
        if (style_ && open_.back() == style_->index) style_text(style_->from, at);
        open_.pop_back();
      }
      return skip_past(at, ">");
    }
    return start_tag(at);
  }

  // A style sheet's text, its CDATA markers and references undone, kept when it may embed an image.
  void style_text(size_t from, size_t to) {
    style_.reset();
    const std::string text = unescaped(without_cdata_markers(t_.substr(from, to - from)));
    if (may_name_data(text)) embedded.push_back(text);
  }

  // "<?xml-stylesheet href='…'?>" applies a style sheet, which may embed images: an instruction
  // that may name one is kept, references undone as the web view reads its pseudo-attributes.
  size_t instruction(size_t at) {
    const size_t end = skip_past(at, "?>");
    std::string text = unescaped(t_.substr(at, end == std::string_view::npos ? end : end - at));
    if (may_name_data(text)) embedded.push_back(std::move(text));
    return end;
  }

  size_t skip_past(size_t at, std::string_view end) const {
    const size_t found = t_.find(end, at + 1);
    return found == std::string_view::npos ? found : found + end.size();
  }

  // "<!DOCTYPE …>" is fine without an internal subset ("[ … ]"); any other declaration here
  // ("<!ENTITY") is one.
  size_t declaration(size_t at) {
    if (!t_.substr(at + 2).starts_with("DOCTYPE")) {
      entities_ = true;
      return std::string_view::npos;
    }
    char quote = 0;
    for (size_t i = at + 9; i < t_.size(); ++i) {
      const char c = t_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        entities_ = true;
        return std::string_view::npos;
      } else if (c == '>') {
        return i + 1;
      }
    }
    return std::string_view::npos;
  }

  size_t start_tag(size_t at) {
    size_t i = at + 1;
    while (i < t_.size() && !ends_name(t_[i])) ++i;
    const std::string_view name = local_name(t_.substr(at + 1, i - at - 1));
    if (name.empty()) return at + 1;  // a stray '<' in text
    Element e{open_.empty() ? std::string_view::npos : open_.back(), {}};
    const bool refers = name == "use" || name == "feImage";
    std::string id;
    for (;;) {
      while (i < t_.size() && is_space(t_[i])) ++i;
      if (i >= t_.size()) return std::string_view::npos;
      if (t_[i] == '>' || t_.substr(i).starts_with("/>")) break;
      const size_t name_at = i;
      while (i < t_.size() && !ends_name(t_[i])) ++i;
      const std::string_view attr = t_.substr(name_at, i - name_at);
      while (i < t_.size() && is_space(t_[i])) ++i;
      if (i >= t_.size() || t_[i] != '=') {
        if (attr.empty()) ++i;  // a stray character: step over it
        continue;
      }
      ++i;
      while (i < t_.size() && is_space(t_[i])) ++i;
      if (i >= t_.size() || (t_[i] != '"' && t_[i] != '\'')) continue;
      const size_t close = t_.find(t_[i], i + 1);
      if (close == std::string_view::npos) return close;
      const std::string value = unescaped(t_.substr(i + 1, close - i - 1));
      i = close + 1;
      if (attr == "id") id = value;
      if (refers && local_name(attr) == "href") e.target = reference(value);
      if (may_name_data(value)) embedded.push_back(value);
    }
    const size_t index = elements.size();
    elements.push_back(std::move(e));
    if (!id.empty()) ids.emplace(std::move(id), index);  // the first of an id is the one found
    if (t_[i] == '>') {
      open_.push_back(index);
      if (name == "style") style_ = Style{index, i + 1};
      return i + 1;
    }
    return i + 2;
  }

  // "#name", with spaces around, names an element of this document; anything else draws nothing.
  static std::string reference(std::string_view v) {
    while (!v.empty() && is_space(v.front())) v.remove_prefix(1);
    while (!v.empty() && is_space(v.back())) v.remove_suffix(1);
    return v.starts_with('#') ? std::string(v.substr(1)) : std::string();
  }

  // A style element open, and where its text begins.
  struct Style {
    size_t index;
    size_t from;
  };

  std::string_view t_;
  uint64_t cap_;
  std::vector<size_t> open_;
  std::optional<Style> style_;
  bool entities_ = false;
};

// What all elements draw: each itself, its children and its reference's target, saturated
// above `cap`; nothing when a reference draws itself. Post-order over the graph of both,
// without recursion (nesting may be deep).
std::optional<uint64_t> count_drawn(const SvgScan& scan, uint64_t cap) {
  const std::vector<Element>& el = scan.elements;
  std::vector<std::vector<size_t>> next(el.size());
  std::vector<size_t> tops;
  for (size_t i = 0; i < el.size(); ++i) {
    (el[i].parent == std::string_view::npos ? tops : next[el[i].parent]).push_back(i);
    if (el[i].target.empty()) continue;
    const auto found = scan.ids.find(el[i].target);
    if (found != scan.ids.end()) next[i].push_back(found->second);
  }
  enum : char { kUnseen, kOpen, kDone };
  std::vector<char> state(el.size(), kUnseen);
  std::vector<uint64_t> drawn(el.size(), 1);
  std::vector<std::pair<size_t, size_t>> stack;  // element, next edge to follow
  uint64_t total = 0;
  for (size_t top : tops) {
    stack.push_back({top, 0});
    state[top] = kOpen;
    while (!stack.empty()) {
      auto& [at, edge] = stack.back();
      if (edge < next[at].size()) {
        const size_t to = next[at][edge++];
        if (state[to] == kOpen) return std::nullopt;
        if (state[to] == kUnseen) {
          state[to] = kOpen;
          stack.push_back({to, 0});
        }
        continue;
      }
      for (size_t to : next[at]) drawn[at] = std::min(cap + 1, drawn[at] + drawn[to]);
      state[at] = kDone;
      stack.pop_back();
    }
    total = std::min(cap + 1, total + drawn[top]);
  }
  return total;
}

}  // namespace

SvgMeasure measure_svg(std::string_view text, uint64_t max_elements) {
  SvgScan scan(text, max_elements);
  const bool no_entities = scan.run();
  SvgMeasure out{SvgVerdict::fine, scan.elements.size(), std::move(scan.embedded)};
  if (!no_entities) {
    out.verdict = SvgVerdict::declares_entities;
  } else if (scan.elements.size() > max_elements) {
    out.verdict = SvgVerdict::too_many_elements;
    out.drawn = max_elements + 1;
  } else if (const std::optional<uint64_t> drawn = count_drawn(scan, max_elements)) {
    out.drawn = *drawn;
    if (*drawn > max_elements) out.verdict = SvgVerdict::too_many_elements;
  } else {
    out.verdict = SvgVerdict::circular;
  }
  return out;
}

SvgVerdict check_svg(std::string_view text, uint64_t max_elements) { return measure_svg(text, max_elements).verdict; }

}  // namespace quex
