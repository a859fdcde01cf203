// Base64 encoding and decoding, three bytes to four characters.
#include "base64.hh"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quex {

// Grows out once to its final length and writes through a pointer from start, so what out already
// held stays. Five bytes need (5 + 2) / 3 * 4 = 8 characters. in must not view out itself, since
// the resize may move its buffer.
void append_base64(std::string& out, std::string_view in) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* b = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  const size_t start = out.size();
  out.resize(start + (n + 2) / 3 * 4);
  char* o = out.data() + start;
  size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const unsigned v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
  }
  // One byte left gives two characters and two "=", two bytes give three and one: M becomes TQ==,
  // Ma becomes TWE=. The missing bytes count as zero bits.
  if (const size_t rest = n - i) {
    const unsigned v = (b[i] << 16) | (rest == 2 ? b[i + 1] << 8 : 0);
    *o++ = kAlphabet[v >> 18];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *o++ = '=';
  }
}

namespace {

// The six bits each character of the alphabet stands for; -1 for any other character.
constexpr std::array<int8_t, 256> kSextets = [] {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  for (int i = 0; i < 26; ++i) {
    table['A' + i] = static_cast<int8_t>(i);
    table['a' + i] = static_cast<int8_t>(i + 26);
  }
  for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<int8_t>(i + 52);
  table['+'] = 62;
  table['/'] = 63;
  return table;
}();

// The bytes of characters of the alphabet alone, four at a time (images run to megabytes),
// bits left over at the end dropped.
std::optional<std::string> decode_sextets(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // Room for the whole groups plus the two bytes the tail can add; the resize at the end cuts it
  // to what was written.
  std::string out(n / 4 * 3 + 2, '\0');
  char* o = out.data();
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const int a = kSextets[in[i]], b = kSextets[in[i + 1]], c = kSextets[in[i + 2]], d = kSextets[in[i + 3]];
    // One -1 among the four sets the sign bit of the OR, so a single test refuses the group.
    if ((a | b | c | d) < 0) return std::nullopt;
    const unsigned v = static_cast<unsigned>(a << 18 | b << 12 | c << 6 | d);
    *o++ = static_cast<char>(v >> 16);
    *o++ = static_cast<char>(v >> 8);
    *o++ = static_cast<char>(v);
  }
  unsigned bits = 0;
  for (size_t k = i; k < n; ++k) {
    const int v = kSextets[in[k]];
    if (v < 0) return std::nullopt;
    bits = bits << 6 | static_cast<unsigned>(v);
  }
  const size_t rest = n - i;  // 6 bits a character: two give one byte, three give two
  // TQ gives 19 and 16, so bits is 19 * 64 + 16 = 1232, and 1232 >> 4 = 77 is M.
  if (rest == 2) *o++ = static_cast<char>(bits >> 4);
  if (rest == 3) {
    *o++ = static_cast<char>(bits >> 10);
    *o++ = static_cast<char>(bits >> 2);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

// Takes up to two "=" off the end.
std::string_view unpadded(std::string_view text) {
  // A third "=" stays in the text, and decode_sextets refuses it.
  for (int i = 0; i < 2 && text.ends_with('='); ++i) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  return decode_sextets(unpadded(text));
}

std::optional<std::string> decode_base64_loosely(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  std::string letters;
  if (std::any_of(text.begin(), text.end(), [&](char c) { return is_space(c) || c == '-' || c == '_'; })) {
    letters.reserve(text.size());
    for (const char c : text)
      if (!is_space(c)) letters += c == '-' ? '+' : c == '_' ? '/' : c;
    // text now views letters, which lives until the function returns.
    text = letters;
  }
  std::string_view rest = text;
  // Padding is taken off only when it fills the last group: TQ== decodes, while TQ= fails at the
  // "=". A remainder of one is refused because six bits cannot make a byte.
  if (rest.size() % 4 == 0) rest = unpadded(rest);
  if (rest.size() % 4 == 1) return std::nullopt;
  return decode_sextets(rest);
}

}  // namespace quex
