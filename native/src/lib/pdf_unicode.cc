// The print engine names each glyph by a character the font maps to it, which for a
// shared glyph is often a compatibility form: the Kangxi radical ⼀ instead of 一, the ligature
// ﬁ instead of "fi", an Arabic presentation form instead of the letter. Those are put back from
// the document's own text: by shaping it with the embedded font where the font is there to
// shape with, by the forms' Unicode equivalents elsewhere (the CJK fonts are drawn as pictures).
#include "pdf_unicode.hh"

#include "pdf_fonts.hh"
#include "pdf_shaping.hh"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace quex {
namespace {

using QOH = QPDFObjectHandle;

// Each CJK radical-supplement form with the one unified ideograph the CJK fonts draw with the
// same glyph (those without a single such ideograph are left out).
constexpr std::pair<char32_t, char32_t> kRadicals[] = {
    {0x2E82, 0x4E5B}, {0x2E83, 0x4E5A}, {0x2E85, 0x4EBB}, {0x2E89, 0x5202}, {0x2E8B, 0x353E}, {0x2E8E, 0x5140},
    {0x2E8F, 0x5C23}, {0x2E90, 0x5C22}, {0x2E92, 0x5DF3}, {0x2E93, 0x5E7A}, {0x2E94, 0x5F51}, {0x2E95, 0x5F50},
    {0x2E96, 0x5FC4}, {0x2E98, 0x624C}, {0x2E99, 0x6535}, {0x2E9B, 0x65E1}, {0x2E9E, 0x6B7A}, {0x2E9F, 0x6BCD},
    {0x2EA0, 0x6C11}, {0x2EA1, 0x6C35}, {0x2EA3, 0x706C}, {0x2EA4, 0x722B}, {0x2EA6, 0x4E2C}, {0x2EA8, 0x72AD},
    {0x2EAB, 0x7F52}, {0x2EAD, 0x793B}, {0x2EAF, 0x7CF9}, {0x2EB0, 0x7E9F}, {0x2EB1, 0x7F53}, {0x2EB2, 0x7F52},
    {0x2EB3, 0x34C1}, {0x2EB9, 0x8002}, {0x2EBA, 0x8080}, {0x2EBE, 0x8279}, {0x2EBF, 0x8279}, {0x2EC2, 0x8864},
    {0x2EC3, 0x8980}, {0x2EC4, 0x897F}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2}, {0x2EC8, 0x8BA0}, {0x2EC9, 0x8D1D},
    {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6}, {0x2ECD, 0x8FB6}, {0x2ECE, 0x8FB6}, {0x2ED0, 0x9485}, {0x2ED1, 0x9577},
    {0x2ED2, 0x9578}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED6, 0x961D}, {0x2ED8, 0x9752}, {0x2ED9, 0x97E6},
    {0x2EDA, 0x9875}, {0x2EDB, 0x98CE}, {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF}, {0x2EDF, 0x98E0}, {0x2EE0, 0x9963},
    {0x2EE2, 0x9A6C}, {0x2EE3, 0x9AA8}, {0x2EE4, 0x9B3C}, {0x2EE5, 0x9C7C}, {0x2EE6, 0x9E1F}, {0x2EE7, 0x5364},
    {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x2EEA, 0x9EFE}, {0x2EEB, 0x6589}, {0x2EEC, 0x9F50}, {0x2EED, 0x6B6F},
    {0x2EEE, 0x9F7F}, {0x2EEF, 0x7ADC}, {0x2EF0, 0x9F99}, {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80}, {0x2EF3, 0x9F9F},
};

// Blocks whose characters a document's text hardly ever holds, but a glyph is found under.
bool compatibility_form(char32_t c) {
  return (c >= 0x2F00 && c <= 0x2FDF)     // Kangxi radicals
         || (c >= 0xF900 && c <= 0xFAFF)  // CJK compatibility ideographs
         || (c >= 0xFB00 && c <= 0xFDFF)  // Latin, Hebrew and Arabic presentation forms
         || (c >= 0xFE70 && c <= 0xFEFF);
}

std::u32string nfkc(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return {c};
  const icu::UnicodeString out = n->normalize(icu::UnicodeString(static_cast<UChar32>(c)), status);
  if (U_FAILURE(status) || out.isEmpty()) return {c};
  std::u32string text;
  for (int32_t i = 0; i < out.length(); i += U16_LENGTH(out.char32At(i)))
    text.push_back(static_cast<char32_t>(out.char32At(i)));
  return text;
}

std::vector<std::string> hex_tokens(const std::string& line) {
  std::vector<std::string> out;
  for (size_t at = line.find('<'); at != std::string::npos; at = line.find('<', at)) {
    const size_t end = line.find('>', at);
    if (end == std::string::npos) break;
    out.push_back(line.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return out;
}

unsigned hex_value(const std::string& hex) {
  return hex.empty() ? 0 : static_cast<unsigned>(std::stoul(hex, nullptr, 16));
}

// A UTF-16BE text written in hex.
std::u32string utf16_text(const std::string& hex) {
  std::u16string units;
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) units.push_back(static_cast<char16_t>(hex_value(hex.substr(i, 4))));
  const icu::UnicodeString s(units.data(), static_cast<int32_t>(units.size()));
  std::u32string out;
  for (int32_t i = 0; i < s.length(); i += U16_LENGTH(s.char32At(i)))
    out.push_back(static_cast<char32_t>(s.char32At(i)));
  return out;
}

std::string hex_code(unsigned code, int bytes) {
  std::ostringstream out;
  out << std::uppercase << std::hex;
  out.width(bytes * 2);
  out.fill('0');
  out << code;
  return out.str();
}

std::string utf16_hex(const std::u32string& text) {
  icu::UnicodeString s;
  for (char32_t c : text) s.append(static_cast<UChar32>(c));
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += hex_code(s.charAt(i), 2);
  return out;
}

// Reads the entries between "begin<kind>" and "end<kind>" lines.
template <class Entry>
void read_sections(const std::string& cmap, const std::string& kind, Entry entry) {
  std::istringstream in(cmap);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.find("begin" + kind) != std::string::npos) inside = true;
    else if (line.find("end" + kind) != std::string::npos) inside = false;
    else if (inside) entry(line, hex_tokens(line));
  }
}

// Readers put a right-to-left line back in order letter by letter, as if each glyph's text were
// drawn left to right too: the letters of one right-to-left glyph (lam-alef) go in that way.
std::u32string as_drawn(std::u32string text) {
  const bool rtl = text.size() > 1 && std::all_of(text.begin(), text.end(), [](char32_t c) {
                     const UCharDirection d = u_charDirection(static_cast<UChar32>(c));
                     return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC || d == U_DIR_NON_SPACING_MARK;
                   });
  if (rtl) std::reverse(text.begin(), text.end());
  return text;
}

}  // namespace

TextMap parse_text_map(const std::string& cmap) {
  TextMap map;
  read_sections(cmap, "codespacerange", [&](const std::string&, const std::vector<std::string>& t) {
    if (!t.empty()) map.code_bytes = static_cast<int>(std::max<size_t>(1, t[0].size() / 2));
  });
  const size_t width = static_cast<size_t>(map.code_bytes) * 2;
  read_sections(cmap, "bfchar", [&](const std::string&, const std::vector<std::string>& t) {
    if (t.size() == 2 && t[0].size() == width) map.codes[hex_value(t[0])] = utf16_text(t[1]);
  });
  read_sections(cmap, "bfrange", [&](const std::string& line, const std::vector<std::string>& t) {
    if (t.size() < 3 || t[0].size() != width || t[1].size() != width) return;
    const unsigned lo = hex_value(t[0]), hi = hex_value(t[1]);
    if (hi < lo || hi - lo > 0xFFFF) return;
    const bool listed = line.find('[') != std::string::npos;
    for (unsigned code = lo; code <= hi; ++code) {
      if (listed) {
        if (2 + code - lo < t.size()) map.codes[code] = utf16_text(t[2 + code - lo]);
      } else {
        std::u32string text = utf16_text(t[2]);
        if (!text.empty()) text.back() += code - lo;
        map.codes[code] = text;
      }
    }
  });
  return map;
}

std::string write_text_map(const TextMap& map) {
  std::ostringstream out;
  out << "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
         "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<"
      << hex_code(0, map.code_bytes) << "> <" << hex_code(map.code_bytes == 1 ? 0xFF : 0xFFFF, map.code_bytes)
      << ">\nendcodespacerange\n";
  // A section holds at most 100 entries.
  auto it = map.codes.begin();
  while (it != map.codes.end()) {
    const size_t n = std::min<size_t>(100, static_cast<size_t>(std::distance(it, map.codes.end())));
    out << n << " beginbfchar\n";
    for (size_t i = 0; i < n; ++i, ++it)
      out << '<' << hex_code(it->first, map.code_bytes) << "> <" << utf16_hex(it->second) << ">\n";
    out << "endbfchar\n";
  }
  out << "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out.str();
}

std::u32string real_text(char32_t printed, const CharSet& used) {
  if (used.count(printed)) return {printed};
  const auto radical =
      std::lower_bound(std::begin(kRadicals), std::end(kRadicals), std::make_pair(printed, char32_t{0}));
  if (radical != std::end(kRadicals) && radical->first == printed) return {radical->second};
  if (compatibility_form(printed)) return nfkc(printed);
  return {printed};
}

namespace {

// Whether the document holds every character of `text`.
bool own_text(const std::u32string& text, const CharSet& used) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char32_t c) { return used.count(c) > 0; });
}

// The map of one font put right; true when anything changed.
bool put_right(QOH font, TextMap& map, const CharSet& used, const std::u32string& text) {
  bool differs = false;
  for (auto& [code, printed] : map.codes) {
    std::u32string real;
    for (char32_t c : printed) real += real_text(c, used);
    if (real == printed) continue;
    printed = as_drawn(std::move(real));
    differs = true;
  }
  const QOH program = text.empty() ? QOH() : truetype_program(font);
  if (!program.isInitialized()) return differs;
  const std::shared_ptr<Buffer> data = QOH(program).getStreamData(qpdf_dl_generalized);
  const std::map<unsigned, std::u32string> shaped =
      glyph_texts(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), text);
  for (const auto& [glyph, source] : shaped) {
    auto entry = map.codes.find(glyph);
    if (entry != map.codes.end() && own_text(entry->second, used)) continue;
    map.codes[glyph] = as_drawn(source);
    differs = true;
  }
  return differs;
}

}  // namespace

int rewrite_text_maps(QPDF& pdf, const CharSet& used, const std::u32string& text) {
  int changed = 0;
  std::set<QPDFObjGen> seen;
  for (QOH font : pdf.getAllObjects()) {
    if (!font.isDictionary() || !font.getKey("/Type").isNameAndEquals("/Font")) continue;
    QOH stream = font.getKey("/ToUnicode");
    if (!stream.isStream() || !seen.insert(stream.getObjGen()).second) continue;
    try {
      const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
      TextMap map = parse_text_map(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
      if (!put_right(font, map, used, text)) continue;
      stream.replaceStreamData(write_text_map(map), QOH::newNull(), QOH::newNull());
      ++changed;
    } catch (const std::exception&) {
      // A map that cannot be read stays as it is: only copying from that font is poorer.
    }
  }
  return changed;
}

}  // namespace quex
