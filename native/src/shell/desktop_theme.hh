// The desktop's colour-scheme preference, passed on to GTK (and through it to the page).
#pragma once

namespace quex {

/// When the desktop portal says the reader prefers dark, asks GTK for the dark variant, and
/// follows the portal's later changes. GTK's own settings (a dark theme, its dark preference)
/// reach the page without this; it adds the portal for desktops that only set it there. Does
/// nothing where no session bus is running (it never starts one).
void follow_portal_color_scheme();

}  // namespace quex
