// JSON text for the page: compact, with ill-formed UTF-8 repaired rather than thrown on.
#include "json_text.hh"

#include <cstdint>

#include "text.hh"

namespace quex {
namespace {

// True when one of the eight bytes of `w` is below 0x20, a quote or a backslash.
inline bool word_needs_escape(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  const auto has_zero = [&](uint64_t v) { return (v - ones) & ~v & highs; };
  const uint64_t below_space = (w - ones * 0x20) & ~w & highs;
  return below_space || has_zero(w ^ (ones * '"')) || has_zero(w ^ (ones * '\\'));
}

void append_escape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
  }
}

inline bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Appends `s` as a JSON string literal. Runs without special bytes are copied whole, eight
// bytes are tested at a time: this is what keeps large documents cheap to send.
void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  size_t i = 0, run = 0;
  const size_t n = s.size();
  const auto byte_at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const auto escape_at = [&](size_t k) {
    out.append(s.data() + run, k - run);
    append_escape(out, byte_at(k));
    run = k + 1;
  };
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    __builtin_memcpy(&w, s.data() + i, 8);
    if (!word_needs_escape(w)) continue;
    for (size_t k = i; k < i + 8; ++k)
      if (needs_escape(byte_at(k))) escape_at(k);
  }
  for (; i < n; ++i)
    if (needs_escape(byte_at(i))) escape_at(i);
  out.append(s.data() + run, n - run);
  out += '"';
}

void append_json(std::string& out, const Json& v) {
  switch (v.type()) {
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      if (is_valid_utf8(s)) {
        append_json_string(out, s);
      } else {
        append_json_string(out, repair_utf8(s));
      }
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        append_json(out, item);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : v.items()) {
        if (!first) out += ',';
        first = false;
        append_json_string(out, is_valid_utf8(key) ? key : repair_utf8(key));
        out += ':';
        append_json(out, item);
      }
      out += '}';
      return;
    }
    default: out += v.dump();  // numbers, booleans, null
  }
}

// Room for the text of every string plus a little escaping, so big replies grow once.
size_t estimate_size(const Json& v) {
  if (v.is_string()) return v.get_ref<const std::string&>().size() * 17 / 16 + 2;
  size_t n = 2;
  if (v.is_object()) {
    for (const auto& [key, item] : v.items()) n += key.size() + 4 + estimate_size(item);
  } else if (v.is_array()) {
    for (const auto& item : v) n += 1 + estimate_size(item);
  } else {
    n += 24;
  }
  return n;
}

}  // namespace

std::string json_text(const Json& value) {
  std::string out;
  out.reserve(estimate_size(value));
  append_json(out, value);
  return out;
}

}  // namespace quex
