// The window-state file: the saved geometry of each window, keyed by window label.
#pragma once

#include <optional>
#include <string>

#include "text.hh"

namespace quex {

/// One window's saved state (sizes and places in physical pixels).
struct WindowState {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  int prev_x = 0;
  int prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

/// The state saved for `label` in the file's text, or nullopt when the text is not a state
/// file or has no usable entry for the label.
std::optional<WindowState> parse_window_state(const std::string& file_text, const std::string& label);

/// The file's text with `label`'s entry set to `state`; other labels in `old_text` are kept.
std::string update_window_state(const std::string& old_text, const std::string& label, const WindowState& state);

}  // namespace quex
