// Benchmark baseline: the least a WebKitGTK window can do — one view loading an empty page
// from a custom scheme. Prints "[QUEX] bare page loaded" when the load finishes.
//
// With an argument naming an HTML file, the view loads that file instead, and the file's folder
// answers the page's relative addresses (its images): the memory a plain page of the same
// content costs, to compare the program with.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

constexpr char kPage[] = "<!doctype html><title>bare</title><body></body>";

// The HTML file to serve and its folder; empty for the empty page.
const char* g_html_file = nullptr;
gchar* g_html_folder = nullptr;

void finish_with(WebKitURISchemeRequest* request, gchar* data, gsize size, const char* type) {
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_data(data, size, g_free);
  webkit_uri_scheme_request_finish(request, stream, size, type);
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
  if (g_html_file == nullptr) {
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  g_autofree gchar* file = nullptr;
  if (path == nullptr || g_strcmp0(path, "/index.html") == 0 || g_strcmp0(path, "/") == 0) {
    file = g_strdup(g_html_file);
  } else {
    g_autofree gchar* relative = g_uri_unescape_string(path + 1, nullptr);
    file = g_build_filename(g_html_folder, relative != nullptr ? relative : "", nullptr);
  }
  gchar* data = nullptr;
  gsize size = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(file, &data, &size, &error)) {
    webkit_uri_scheme_request_finish_error(request, error);
    return;
  }
  if (g_strcmp0(file, g_html_file) == 0) {
    finish_with(request, data, size, "text/html");
    return;
  }
  g_autofree gchar* type = g_content_type_guess(file, reinterpret_cast<const guchar*>(data), size, nullptr);
  g_autofree gchar* mime = g_content_type_get_mime_type(type);
  finish_with(request, data, size, mime != nullptr ? mime : "application/octet-stream");
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::printf("[QUEX] bare page loaded\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc > 1) {
    g_html_file = argv[1];
    g_html_folder = g_path_get_dirname(argv[1]);
  }
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", on_request, nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 960, 680);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://page/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
