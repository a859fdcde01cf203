// Start-up: the shell's states, the window "main" with its web view, and the event loop.
#include <cstdio>

#include "desktop_theme.hh"
#include "drag_drop.hh"
#include "events.hh"
#include "host_texts.hh"
#include "identity.hh"
#include "json_text.hh"
#include "languages.hh"
#include "launchers.hh"
#include "page_address.hh"
#include "recent_files.hh"
#include "script_dialogs.hh"
#include "shell.hh"
#include "url_opener.hh"
#include "web_view.hh"
#include "window_state_io.hh"

namespace quex {

Shell::Shell(std::vector<std::string> paths, ShellOptions opts)
    : options(std::move(opts)),
      pending(std::move(paths)),
      host{pending,
           watch_gen,
           nullptr,
           open_url_with_system,
           file_launcher(options.automation),
           window_launcher(options.executable, options.automation)},
      folder_watch([this](const std::string& root) {
        emit_to_page(*this, "folder-changed", Json{{"root", path_to_page(root)}});
      }) {
  g_weak_ref_init(&view_ref, nullptr);
  host.emit_file_changed = [this](const std::string& path) {
    emit_to_page(*this, "file-changed", Json(path_to_page(path)));
  };
}

Shell::~Shell() { g_weak_ref_clear(&view_ref); }

bool view_shows_our_page(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && is_page_address(uri);
}

namespace {

GtkWindow* create_window(Shell& shell) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, identity::kProductName);
  gtk_window_set_default_size(window, 960, 680);
  gtk_window_set_resizable(window, TRUE);
  gtk_window_set_decorated(window, TRUE);
  GdkGeometry hints{};
  hints.min_width = 480;
  hints.min_height = 360;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

gboolean on_view_close(WebKitWebView*, gpointer data) {
  gtk_widget_destroy(GTK_WIDGET(static_cast<Shell*>(data)->window));
  return TRUE;
}

// How long an export from the command line may take before it is given up.
constexpr guint kExportTimeoutSeconds = 300;

// The host's own messages, in the desktop's language.
const HostTexts& texts() { return host_texts(ui_language(desktop_language_tags())); }

gboolean on_export_timeout(gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  std::fprintf(stderr, "quex: %s\n", with_seconds(texts().export_timeout, kExportTimeoutSeconds).c_str());
  shell->exit_status = 1;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

// An export: the view lives in a window that is never shown; nothing of the user's window
// state is read or written.
int run_export(Shell* shell) {
  // An export's standard output carries only the written path (or the file itself): the host's
  // log lines go to standard error.
  g_set_print_handler([](const gchar* text) { std::fputs(text, stderr); });
  shell->pending_export = shell->options.export_job;
  shell->host.save_targets.allow(shell->options.export_job->output);
  GtkWidget* offscreen = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(offscreen), 1200, 900);
  gtk_container_add(GTK_CONTAINER(offscreen), GTK_WIDGET(shell->view));
  shell->window = GTK_WINDOW(offscreen);
  webkit_web_view_load_uri(shell->view, identity::kPageUri);
  gtk_widget_show_all(offscreen);
  g_timeout_add_seconds(kExportTimeoutSeconds, on_export_timeout, shell);
  gtk_main();
  save_recent_files();
  return shell->exit_status;
}

}  // namespace

int run_shell(std::vector<std::string> pending_paths, const ShellOptions& options) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "[QUEX] fatal: %s\n", texts().no_display);
    return 1;
  }
  g_set_prgname(identity::kIdentifier);
  g_set_application_name(identity::kProductName);
  keep_print_files_out_of_recent();

  // Lives until the process ends: watcher threads may still reach it while the loop winds down.
  auto* shell = new Shell(std::move(pending_paths), options);
  shell->view = create_web_view(*shell);
  if (!shell->view) {
    std::fprintf(stderr, "[QUEX] fatal: %s\n", texts().no_web_view);
    return 1;
  }
  g_weak_ref_set(&shell->view_ref, shell->view);
  if (shell->options.export_job) return run_export(shell);
  follow_portal_color_scheme();
  shell->window = create_window(*shell);
  g_signal_connect(shell->view, "close", G_CALLBACK(on_view_close), shell);
  accept_file_drops(*shell);
  handle_script_dialogs(*shell);
  restore_window_state(*shell);
  track_window_state(*shell);

  webkit_web_view_load_uri(shell->view, options.automation ? "about:blank" : identity::kPageUri);
  gtk_widget_show_all(GTK_WIDGET(shell->window));
  gtk_window_present(shell->window);
  gtk_main();

  save_window_state(*shell);
  save_recent_files();
  return 0;
}

}  // namespace quex
