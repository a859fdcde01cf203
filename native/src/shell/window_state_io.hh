// Restoring and saving the main window's geometry in the per-user configuration folder.
#pragma once

#include "shell.hh"

namespace quex {

/// `$XDG_CONFIG_HOME/<identifier>/.window-state.json`
std::string window_state_path();

/// Applies the saved state, if any, to the (not yet shown) window.
void restore_window_state(Shell& shell);

/// Tracks geometry changes so that the state can be saved after the window is gone.
void track_window_state(Shell& shell);

/// Writes the tracked state; other windows' entries in the file are kept.
void save_window_state(const Shell& shell);

}  // namespace quex
