// Drag-and-drop of text/uri-list onto the window; the paths reach the page at release.
#include "drag_drop.hh"

#include "events.hh"
#include "json_text.hh"

namespace quex {
namespace {

// Turns GTK's drag signals on the shell's window into "drag-drop" page events of type enter, over,
// leave and drop. The handlers share one DragState, whose flag tells the first motion of a drag
// from later ones. Releasing the files only requests their data; the paths are read when GTK hands
// it over, and only the drop event carries them.
struct DragState {
  Shell* shell;
  bool inside = false;
};

void emit(Shell& shell, const char* type, Json paths = Json::array()) {
  emit_to_page(shell, "drag-drop", Json{{"type", type}, {"paths", std::move(paths)}});
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext* ctx, gint, gint, guint time, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  emit(*state->shell, state->inside ? "over" : "enter");
  state->inside = true;
  // The target is set up without GTK's default behaviour, so each motion has to be answered here
  // or the source sees no accepted action.
  gdk_drag_status(ctx, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* state = static_cast<DragState*>(data);
  if (!state->inside) return;
  state->inside = false;
  emit(*state->shell, "leave");
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* ctx, gint, gint, guint time, gpointer) {
  GdkAtom target = gtk_drag_dest_find_target(widget, ctx, nullptr);
  if (target == GDK_NONE) return FALSE;
  // The data arrives later, in on_drag_data_received, which also ends the drag.
  gtk_drag_get_data(widget, ctx, target, time);
  return TRUE;
}

void on_drag_data_received(GtkWidget*, GdkDragContext* ctx, gint, gint, GtkSelectionData* data, guint, guint time,
                           gpointer user) {
  auto* state = static_cast<DragState*>(user);
  state->inside = false;
  Json paths = Json::array();
  g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
  // The list is null when the data holds no URIs, and a URI that is not a local file, such as an
  // https one, yields no path. The drop event still goes out, possibly with an empty list.
  for (char** u = uris; u && *u; ++u) {
    g_autofree char* path = g_filename_from_uri(*u, nullptr, nullptr);
    // Paths that are not UTF-8 are escaped, never dropped.
    if (path) paths.push_back(path_to_page(path));
  }
  emit(*state->shell, "drop", std::move(paths));
  gtk_drag_finish(ctx, TRUE, FALSE, time);
}

}  // namespace

void accept_file_drops(Shell& shell) {
  // The web view would otherwise take drags over its own area before the window saw them.
  gtk_drag_dest_unset(GTK_WIDGET(shell.view));
  static const GtkTargetEntry targets[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
  gtk_drag_dest_set(GTK_WIDGET(shell.window), static_cast<GtkDestDefaults>(0), targets, 1, GDK_ACTION_COPY);
  auto* state = new DragState{&shell};  // lives as long as the window
  g_signal_connect(shell.window, "drag-motion", G_CALLBACK(on_drag_motion), state);
  g_signal_connect(shell.window, "drag-leave", G_CALLBACK(on_drag_leave), state);
  g_signal_connect(shell.window, "drag-drop", G_CALLBACK(on_drag_drop), state);
  g_signal_connect(shell.window, "drag-data-received", G_CALLBACK(on_drag_data_received), state);
  g_object_set_data_full(G_OBJECT(shell.window), "quex-drag-state", state,
                         [](gpointer p) { delete static_cast<DragState*>(p); });
}

}  // namespace quex
