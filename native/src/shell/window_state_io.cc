// Window geometry: tracked from configure and state events, saved at exit.
#include "window_state_io.hh"

#include "identity.hh"
#include "text.hh"
#include "window_state.hh"

namespace quex {
namespace {

// Carries the main window's size, place and state from one run to the next through a JSON file.
// restore_window_state applies the saved entry to the window and copies its sizes and positions
// into shell.geometry. The handlers connected by track_window_state keep that struct current, and
// save_window_state writes it out without asking the window. The handlers hold the Shell's
// address, so it must outlive the window's signals.
std::string read_text(const std::string& path) {
  g_autofree char* text = nullptr;
  gsize size = 0;
  // A missing or unreadable file gives empty text, the same as an empty file.
  if (!g_file_get_contents(path.c_str(), &text, &size, nullptr)) return "";
  return std::string(text, size);
}

void remember_geometry(GtkWindow* window, Shell& shell) {
  auto& g = shell.geometry;
  // While the window is maximized or fullscreen the last normal geometry stays, so that is what
  // gets saved. The flags are those on_window_state_event stored last.
  if (g.maximized || g.fullscreen) return;
  // Remember the place before the last move, so that un-maximizing has somewhere to go.
  int x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_size(window, &w, &h);
  // Going from (100, 50) to (140, 50) makes (100, 50) the previous place; a mere resize leaves the
  // previous place alone.
  if (x != g.x || y != g.y) {
    g.prev_x = g.x;
    g.prev_y = g.y;
  }
  g.x = x;
  g.y = y;
  g.width = w;
  g.height = h;
}

gboolean on_configure_event(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  remember_geometry(GTK_WINDOW(widget), *static_cast<Shell*>(data));
  // FALSE lets GTK's own handling of the event go on.
  return FALSE;
}

// Without a window manager (a bare X server) a window that is never moved or resized gets no
// configure event; its geometry at mapping is still what must be saved at exit.
gboolean on_map_event(GtkWidget* widget, GdkEvent*, gpointer data) {
  remember_geometry(GTK_WINDOW(widget), *static_cast<Shell*>(data));
  return FALSE;
}

gboolean on_window_state_event(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto& g = static_cast<Shell*>(data)->geometry;
  g.maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  g.fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  return FALSE;
}

}  // namespace

std::string window_state_path() {
  g_autofree char* path =
      g_build_filename(g_get_user_config_dir(), identity::kIdentifier, ".window-state.json", nullptr);
  return path;
}

void restore_window_state(Shell& shell) {
  const auto state = parse_window_state(read_text(window_state_path()), identity::kWindowLabel);
  if (!state) return;
  gtk_window_resize(shell.window, std::max(state->width, 480), std::max(state->height, 360));
  gtk_window_move(shell.window, state->x, state->y);
  if (state->maximized) gtk_window_maximize(shell.window);
  if (state->fullscreen) gtk_window_fullscreen(shell.window);
  shell.geometry = *state;
  // Maximized and full screen count once the window's state events say so.
  shell.geometry.maximized = shell.geometry.fullscreen = false;
}

void track_window_state(Shell& shell) {
  g_signal_connect(shell.window, "configure-event", G_CALLBACK(on_configure_event), &shell);
  g_signal_connect(shell.window, "map-event", G_CALLBACK(on_map_event), &shell);
  g_signal_connect(shell.window, "window-state-event", G_CALLBACK(on_window_state_event), &shell);
}

void save_window_state(const Shell& shell) {
  WindowState s = shell.geometry;
  if (s.width <= 0 || s.height <= 0) return;
  // The main window is saved as shown, with its frame.
  s.visible = true;
  s.decorated = true;
  const std::string path = window_state_path();
  g_autofree char* dir = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(dir, 0700);
  const std::string text = update_window_state(read_text(path), identity::kWindowLabel, s);
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()), &error))
    g_printerr("[QUEX] cannot save the window state to %s: %s\n", log_text(path).c_str(), error->message);
}

}  // namespace quex
