// data: addresses found in an SVG's texts and decoded, as the web view finds and reads them.
#include "data_address.hh"

#include <unicode/utf8.h>

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "base64.hh"
#include "text.hh"

namespace quex {
namespace {

constexpr size_t kNone = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_css_space(char c) { return is_space(c) || c == '\v'; }
bool is_line_break(char c) { return c == '\t' || c == '\n' || c == '\r'; }
bool is_hex(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where "data:" written at `at` ends (its letters in either case, tabs and line breaks between
// them, as the web view drops those from an address), or kNone.
size_t data_scheme_end(std::string_view t, size_t at) {
  for (const char letter : std::string_view("data:")) {
    if (at >= t.size() || lower(t[at]) != letter) return kNone;
    ++at;
    while (letter != ':' && at < t.size() && is_line_break(t[at])) ++at;
  }
  return at;
}

// `ref` as the web view reads it when it is a data: address (tabs and line breaks dropped,
// spaces and controls off its ends); nullopt for any other reference.
std::optional<std::string> data_address(std::string_view ref) {
  size_t start = 0;
  size_t end = ref.size();
  while (start < end && static_cast<unsigned char>(ref[start]) <= 0x20) ++start;
  while (end > start && static_cast<unsigned char>(ref[end - 1]) <= 0x20) --end;
  if (data_scheme_end(ref, start) == kNone) return std::nullopt;
  std::string url(ref.substr(start, end - start));
  url.erase(std::remove_if(url.begin(), url.end(), [](char c) { return is_line_break(c); }), url.end());
  return url;
}

void append_code_point(std::string& out, UChar32 code) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, code);
  out.append(buffer, static_cast<size_t>(length));
}

// CSS text with its escapes undone: "\61" or "\000061 " is "a", "\(" is "(".
std::string css_unescaped(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\\' || i + 1 == t.size()) {
      out += t[i];
      continue;
    }
    size_t end = i + 1;
    while (end < t.size() && end - i <= 6 && is_hex(t[end])) ++end;
    if (end == i + 1) {
      out += t[++i];
      continue;
    }
    const unsigned long code = std::stoul(std::string(t.substr(i + 1, end - i - 1)), nullptr, 16);
    const bool scalar = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    append_code_point(out, scalar ? static_cast<UChar32>(code) : 0xFFFD);
    if (end < t.size() && (t[end] == ' ' || t[end] == '\t' || t[end] == '\n')) ++end;
    i = end - 1;
  }
  return out;
}

// Where the CSS string opened by the quote at `at` closes or, when it does not (a backslash
// takes the next character with it, but not a line break), where it stops.
struct StringEnd {
  bool closed;
  size_t at;
};
StringEnd string_end(std::string_view t, size_t at) {
  for (size_t i = at + 1; i < t.size(); ++i) {
    if (t[i] == t[at]) return {true, i};
    if (t[i] != '\\') continue;
    if (i + 1 == t.size() || t[i + 1] == '\n' || t[i + 1] == '\r') return {false, i};
    ++i;
  }
  return {false, t.size()};
}

// The bare address of "url(" at `at` and where its ")" is; the address ends at the first space
// or ")", so `run_end` gives that end even when there is no ")" after it.
struct BareUrl {
  size_t from, to, close;
};
std::optional<BareUrl> bare_url(std::string_view t, size_t at, size_t& run_end) {
  size_t i = at + 4;
  while (i < t.size() && is_css_space(t[i])) ++i;
  if (i == t.size() || t[i] == '"' || t[i] == '\'' || t[i] == ')') return std::nullopt;
  const size_t from = i;
  while (i < t.size() && !is_css_space(t[i]) && t[i] != ')') ++i;
  run_end = i;
  const size_t to = i;
  while (i < t.size() && is_css_space(t[i])) ++i;
  if (i == t.size() || t[i] != ')') return std::nullopt;
  return BareUrl{from, to, i};
}

bool url_opens_at(std::string_view t, size_t at) {
  return at + 4 <= t.size() && lower(t[at]) == 'u' && lower(t[at + 1]) == 'r' && lower(t[at + 2]) == 'l' &&
         t[at + 3] == '(';
}

// The strings and bare url() addresses of CSS text (the web view writes url() and image-set()
// back as strings), their escapes undone. A string or url( that does not close is passed over
// character by character; where one failed, a later one of the same kind inside it fails at the
// same place, so that is remembered rather than scanned again.
std::vector<std::string> css_addresses(std::string_view t) {
  std::vector<std::string> out;
  size_t unclosed_before[2] = {0, 0};  // '"' and '\''
  size_t bare_unclosed_before = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '"' || t[i] == '\'') {
      size_t& known = unclosed_before[t[i] == '\''];
      if (i < known) continue;
      const StringEnd end = string_end(t, i);
      if (!end.closed) {
        known = end.at;
        continue;
      }
      out.push_back(css_unescaped(t.substr(i + 1, end.at - i - 1)));
      i = end.at;
    } else if (i >= bare_unclosed_before && url_opens_at(t, i)) {
      size_t run_end = 0;
      const std::optional<BareUrl> url = bare_url(t, i, run_end);
      if (!url) {
        bare_unclosed_before = run_end;
        continue;
      }
      out.push_back(css_unescaped(t.substr(url->from, url->to - url->from)));
      i = url->close;
    }
  }
  return out;
}

// The candidates of a srcset: its runs without white space, commas at their ends aside.
std::vector<std::string_view> srcset_candidates(std::string_view srcset) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < srcset.size();) {
    while (i < srcset.size() && is_space(srcset[i])) ++i;
    const size_t from = i;
    while (i < srcset.size() && !is_space(srcset[i])) ++i;
    std::string_view run = srcset.substr(from, i - from);
    while (run.starts_with(',')) run.remove_prefix(1);
    while (run.ends_with(',')) run.remove_suffix(1);
    if (!run.empty()) out.push_back(run);
  }
  return out;
}

// Addresses in the order first found, each once.
class AddressSet {
 public:
  void note(std::string_view candidate) {
    std::optional<std::string> url = data_address(candidate);
    if (!url || url->find(',') == kNone || seen_.contains(*url)) return;
    list_.push_back(std::move(*url));
    seen_.insert(list_.back());  // a deque's elements stay where they are as it grows
  }
  std::vector<std::string> take() {
    seen_.clear();
    return {std::make_move_iterator(list_.begin()), std::make_move_iterator(list_.end())};
  }

 private:
  std::deque<std::string> list_;
  std::unordered_set<std::string_view> seen_;
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_css_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_css_space(s.back())) s.remove_suffix(1);
  return s;
}

// ";base64" ending the media type and its parameters, in either case, with spaces after the ";".
bool says_base64(std::string_view meta) {
  if (meta.size() < 6 || to_lower_ascii(meta.substr(meta.size() - 6)) != "base64") return false;
  meta.remove_suffix(6);
  while (meta.ends_with(' ')) meta.remove_suffix(1);
  return meta.ends_with(';');
}

}  // namespace

bool may_name_data(std::string_view t) {
  if (t.find('\\') != kNone) return true;
  for (size_t at = t.find_first_of("dD"); at != kNone; at = t.find_first_of("dD", at + 1))
    if (data_scheme_end(t, at) != kNone) return true;
  return false;
}

std::vector<std::string> embedded_addresses(const std::vector<std::string>& texts) {
  AddressSet found;
  for (const std::string& text : texts) {
    found.note(text);
    for (const std::string_view candidate : srcset_candidates(text))
      if (candidate.size() < text.size()) found.note(candidate);  // the whole is noted already
    for (const std::string& address : css_addresses(text)) found.note(address);
    if (text.find('\\') == kNone) continue;  // nothing escaped
    for (const std::string& address : css_addresses(css_unescaped(text))) found.note(address);
  }
  return found.take();
}

std::optional<DataImage> decode_data_address(std::string_view url) {
  const size_t comma = url.find(',');
  const size_t scheme_end = data_scheme_end(url, 0);
  if (comma == kNone || scheme_end == kNone || comma < scheme_end) return std::nullopt;
  const size_t hash = url.find('#', comma);
  const std::string_view raw = url.substr(comma + 1, hash == kNone ? kNone : hash - comma - 1);
  std::string body = raw.find('%') == kNone ? std::string(raw) : percent_decode(raw);
  const std::string_view meta = trimmed(url.substr(scheme_end, comma - scheme_end));
  DataImage image{to_lower_ascii(trimmed(meta.substr(0, meta.find(';')))), {}};
  if (!says_base64(meta)) {
    image.bytes = std::move(body);
    return image;
  }
  std::optional<std::string> bytes = decode_base64_loosely(body);
  if (!bytes) return std::nullopt;
  image.bytes = std::move(*bytes);
  return image;
}

}  // namespace quex
