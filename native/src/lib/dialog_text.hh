// How a page's alert or confirmation is worded in the program's own dialog.
#pragma once

#include <string>
#include <string_view>

namespace quex {

/// The parts of a message dialog: the window title, the bold first line and the rest.
struct DialogText {
  std::string title;
  std::string heading;
  std::string detail;
};

/// Longest action named in a dialog's title, in characters, before it is cut with "…".
inline constexpr std::size_t kDialogActionMax = 60;

/// Splits a page's message at its first line break. The title names the action (the first
/// sentence of the first line, without its closing mark) and the program: "Open external link — QUEX".
DialogText dialog_text(std::string_view message);

}  // namespace quex
