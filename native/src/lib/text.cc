// UTF-8 validation and lossy repair, lower-casing through ICU, paths and log lines as text.
#include "text.hh"

#include <unicode/unistr.h>

namespace quex {
namespace {

// Length of the well-formed sequence starting at s[i], or 0 if it is ill-formed; `sub` gets the
// length of the maximal ill-formed subpart to replace (at least 1).
size_t utf8_sequence(std::string_view s, size_t i, size_t& sub) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  // Stays 1 when the lead byte or the second byte is wrong, so a caller that skips `sub` bytes on
  // failure still moves forward.
  sub = 1;
  if (c < 0x80) return 1;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only encode ASCII in two bytes, an overlong form.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    // The second byte carries the remaining limits: after E0 it starts at A0 (below that is
    // overlong), after ED it stops at 9F (above that are surrogates). F0 and F4 do the same for
    // overlongs and for values past U+10FFFF.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    const unsigned char t = b(i + k);
    const bool in_range = k == 1 ? (t >= lo && t <= hi) : (t >= 0x80 && t <= 0xBF);
    if (!in_range) return 0;
    // Counts the good prefix so far. For E2 82 at the end of the text, the 82 raises `sub` to 2,
    // then the missing third byte returns 0, and repair_utf8 puts one U+FFFD for both bytes.
    sub = k + 1;
  }
  return need + 1;
}

// Copies `s` one sequence at a time: `step(out, i, len, sub)` appends what stands for the sequence
// at `i` (`len` and `sub` as utf8_sequence gives them) and returns how many bytes it took.
template <typename Step>
std::string rewrite_sequences(std::string_view s, size_t reserve, Step step) {
  std::string out;
  out.reserve(reserve);
  for (size_t i = 0; i < s.size();) {
    size_t sub;
    const size_t len = utf8_sequence(s, i, sub);
    i += step(out, i, len, sub);
  }
  return out;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    // Fast path over ASCII, eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t w;
      __builtin_memcpy(&w, s.data() + i, 8);
      // A set top bit in one of the eight bytes means non-ASCII; the code below then steps
      // bytewise up to it and validates the sequence.
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t sub;
    const size_t len = utf8_sequence(s, i, sub);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string repair_utf8(std::string_view s) {
  return rewrite_sequences(s, s.size(), [&](std::string& out, size_t i, size_t len, size_t sub) {
    if (len) {
      out.append(s.data() + i, len);
      return len;
    }
    out += "\xEF\xBF\xBD";
    return sub;
  });
}

// Case mapping can change the byte length, so offsets into the result don't apply to `text`.
std::string to_lower_unicode(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

// Bytes of 0x80 and above pass through untouched, so UTF-8 text keeps its length and validity.
std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

namespace {

// Private-use plane 16 holds the escaped bytes: U+10FF00 + byte, for bytes 0x80–0xFF.
constexpr char32_t kEscapeBase = 0x10FF00;

bool is_escape_char(std::string_view s, size_t i, size_t len) {
  // U+10FF80–U+10FFFF is F4 8F BE 80 – F4 8F BF BF.
  return len == 4 && static_cast<unsigned char>(s[i]) == 0xF4 && static_cast<unsigned char>(s[i + 1]) == 0x8F &&
         static_cast<unsigned char>(s[i + 2]) >= 0xBE;
}

// Expects a byte of 0x80 or more, which holds for path_to_page since ASCII bytes are always
// well-formed there. 0xE9 becomes U+10FFE9, written F4 8F BF A9.
void append_byte_escape(std::string& out, unsigned char byte) {
  const char32_t cp = kEscapeBase + byte;
  out += static_cast<char>(0xF0 | (cp >> 18));
  out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

std::string path_to_page(std::string_view s) {
  if (is_valid_utf8(s) && s.find("\xF4\x8F") == std::string_view::npos) return std::string(s);
  return rewrite_sequences(s, s.size() * 2, [&](std::string& out, size_t i, size_t len, size_t) -> size_t {
    if (len && !is_escape_char(s, i, len)) {
      out.append(s.data() + i, len);
      return len;
    }
    append_byte_escape(out, static_cast<unsigned char>(s[i]));
    return 1;
  });
}

std::string path_from_page(std::string_view s) {
  if (s.find("\xF4\x8F") == std::string_view::npos) return std::string(s);
  return rewrite_sequences(s, s.size(), [&](std::string& out, size_t i, size_t len, size_t) -> size_t {
    if (len && is_escape_char(s, i, len)) {
      out += static_cast<char>(0x80 | ((static_cast<unsigned char>(s[i + 2]) & 0x1) << 6) |
                               (static_cast<unsigned char>(s[i + 3]) & 0x3F));
      return 4;
    }
    const size_t step = len ? len : 1;
    out.append(s.data() + i, step);
    return step;
  });
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Works in one pass, and decoded bytes are not looked at again: "%2541" gives "%41", not "A".
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string log_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      // Bytes of 0x80 and above fall through to the last branch, so UTF-8 names stay readable in
      // the log.
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace quex
