// Byte-order-mark rules, lossy UTF-8 repair and ICU for UTF-16, GB18030 and ISO-2022-JP.
#include "encoding.hh"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "text.hh"

namespace quex {
namespace {

enum class Enc { Utf8, Utf16LE, Utf16BE, Gb18030, Iso2022Jp };

std::string_view icu_name(Enc e) {
  switch (e) {
    case Enc::Utf16LE: return "UTF-16LE";
    case Enc::Utf16BE: return "UTF-16BE";
    case Enc::Gb18030: return "gb18030";
    case Enc::Iso2022Jp: return "ISO-2022-JP";
    case Enc::Utf8: break;
  }
  return "UTF-8";
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

// Decodes with ICU, every malformed sequence becoming U+FFFD.
std::string icu_decode(std::string_view bytes, Enc enc) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(ucnv_open(icu_name(enc).data(), &err), &ucnv_close);
  if (U_FAILURE(err)) return repair_utf8(bytes);  // cannot happen with ICU's built-in tables
  icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), conv.get(), err);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string decode_as(std::string bytes, size_t skip, Enc enc) {
  std::string_view rest(bytes);
  rest.remove_prefix(skip);
  if (enc == Enc::Utf8) {
    if (is_valid_utf8(rest)) return skip ? std::string(rest) : std::move(bytes);
    return repair_utf8(rest);
  }
  return icu_decode(rest, enc);
}

// After a first mark, a second mark at the start of the rest names the encoding actually used.
std::string sniff_decode(std::string bytes, size_t skip, Enc fallback) {
  std::string_view rest = std::string_view(bytes).substr(skip);
  if (starts_with(rest, "\xEF\xBB\xBF")) return decode_as(std::move(bytes), skip + 3, Enc::Utf8);
  if (starts_with(rest, "\xFF\xFE")) return decode_as(std::move(bytes), skip + 2, Enc::Utf16LE);
  if (starts_with(rest, "\xFE\xFF")) return decode_as(std::move(bytes), skip + 2, Enc::Utf16BE);
  return decode_as(std::move(bytes), skip, fallback);
}

struct Mark {
  Enc enc;
  size_t size;
};

std::optional<Mark> mark_at(std::string_view s) {
  if (starts_with(s, "\xEF\xBB\xBF")) return Mark{Enc::Utf8, 3};
  if (starts_with(s, "\xFF\xFE")) return Mark{Enc::Utf16LE, 2};
  if (starts_with(s, "\xFE\xFF")) return Mark{Enc::Utf16BE, 2};
  return std::nullopt;
}

// Controls that real text files carry: tab, LF, FF (page breaks), CR and ESC (terminal colours).
bool is_text_control(uint32_t unit) {
  return unit == '\t' || unit == '\n' || unit == '\f' || unit == '\r' || unit == 0x1B;
}

}  // namespace

bool looks_binary(std::string_view bytes) {
  // Up to two marks, as the decoder reads them: the last one names the encoding used.
  Enc enc = Enc::Utf8;
  size_t skip = 0;
  for (int i = 0; i < 2; ++i) {
    std::optional<Mark> mark = mark_at(bytes.substr(skip));
    if (!mark) break;
    enc = mark->enc;
    skip += mark->size;
  }
  std::string_view block = bytes.substr(0, kSniffBytes);
  block.remove_prefix(skip);
  const bool wide = enc == Enc::Utf16LE || enc == Enc::Utf16BE;
  const size_t width = wide ? 2 : 1;
  const size_t units = block.size() / width;
  size_t controls = 0;
  for (size_t i = 0; i < units; ++i) {
    const auto lo = static_cast<uint8_t>(block[i * width]);
    uint32_t unit = lo;
    if (wide) {
      const auto hi = static_cast<uint8_t>(block[i * width + 1]);
      unit = enc == Enc::Utf16LE ? (uint32_t{hi} << 8 | lo) : (uint32_t{lo} << 8 | hi);
    }
    if (unit == 0) return true;
    if (unit < 0x20 && !is_text_control(unit)) ++controls;
  }
  return controls * 10 > units;
}

std::string decode_utf16(std::string_view bytes, bool big_endian) {
  return icu_decode(bytes, big_endian ? Enc::Utf16BE : Enc::Utf16LE);
}

std::string decode_iso_2022_jp(std::string_view bytes) { return icu_decode(bytes, Enc::Iso2022Jp); }

DecodedText decode_document(std::string bytes) {
  std::string_view b(bytes);
  if (starts_with(b, "\xEF\xBB\xBF")) return {sniff_decode(std::move(bytes), 3, Enc::Utf8), "UTF-8"};
  if (starts_with(b, "\xFF\xFE")) return {sniff_decode(std::move(bytes), 2, Enc::Utf16LE), "UTF-16LE"};
  if (starts_with(b, "\xFE\xFF")) return {sniff_decode(std::move(bytes), 2, Enc::Utf16BE), "UTF-16BE"};
  if (is_valid_utf8(b)) return {std::move(bytes), "UTF-8"};
  // Legacy Chinese files are the common case of text that is not UTF-8 and has no mark.
  return {icu_decode(b, Enc::Gb18030), "GB18030(gb18030)"};
}

}  // namespace quex
