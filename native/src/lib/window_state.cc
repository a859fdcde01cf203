// Reading and writing the window-state file with nlohmann-json.
#include "window_state.hh"

#include "json_text.hh"

namespace quex {
namespace {

// Writes `out` only when the key exists with the matching JSON type, so a false return leaves the
// caller's default in place.
template <class T>
bool read_member(const Json& obj, const char* key, T& out) {
  const auto it = obj.find(key);
  if (it == obj.end()) return false;
  // get<int>() alone would turn true into 1 and 10.7 into 10, so the type is checked first.
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return false;
  } else {
    if (!it->is_number_integer()) return false;
  }
  out = it->get<T>();
  return true;
}

}  // namespace

std::optional<WindowState> parse_window_state(const std::string& file_text, const std::string& label) {
  // Malformed text gives a discarded value instead of throwing; it is not an object, so the next
  // check rejects it.
  const Json doc = Json::parse(file_text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  const auto entry = doc.find(label);
  if (entry == doc.end() || !entry->is_object()) return std::nullopt;
  WindowState s;
  // Size and place are required; the flags fall back to their defaults.
  if (!read_member(*entry, "width", s.width) || !read_member(*entry, "height", s.height) ||
      !read_member(*entry, "x", s.x) || !read_member(*entry, "y", s.y))
    return std::nullopt;
  // Only the size is range-checked: negative x and y are accepted.
  if (s.width <= 0 || s.height <= 0) return std::nullopt;
  // The results from here on are ignored: a missing or mistyped member keeps its default, such as
  // visible = true.
  read_member(*entry, "prev_x", s.prev_x);
  read_member(*entry, "prev_y", s.prev_y);
  read_member(*entry, "maximized", s.maximized);
  read_member(*entry, "visible", s.visible);
  read_member(*entry, "decorated", s.decorated);
  read_member(*entry, "fullscreen", s.fullscreen);
  return s;
}

std::string update_window_state(const std::string& old_text, const std::string& label, const WindowState& s) {
  Json doc = Json::parse(old_text, nullptr, /*allow_exceptions=*/false);
  // Indexing a discarded value or an array by label would throw, so such text is replaced by an
  // empty object.
  if (!doc.is_object()) doc = Json::object();
  // Replaces the label's whole entry; members not listed here do not survive.
  doc[label] = Json{{"width", s.width},
                    {"height", s.height},
                    {"x", s.x},
                    {"y", s.y},
                    {"prev_x", s.prev_x},
                    {"prev_y", s.prev_y},
                    {"maximized", s.maximized},
                    {"visible", s.visible},
                    {"decorated", s.decorated},
                    {"fullscreen", s.fullscreen}};
  return json_text(doc);
}

}  // namespace quex
