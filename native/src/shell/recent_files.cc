// GtkRecentManager keeps the list; it writes the store a moment after each change.
#include "recent_files.hh"

#include <gtk/gtk.h>

#include "identity.hh"

namespace quex {
namespace {

// The PDF export prints to "quex-print-XXXXXX.pdf" in the temporary folder first.
bool is_print_file(const char* uri) {
  g_autofree char* path = g_filename_from_uri(uri, nullptr, nullptr);
  if (!path) return false;
  g_autofree char* dir = g_path_get_dirname(path);
  g_autofree char* base = g_path_get_basename(path);
  return g_strcmp0(dir, g_get_tmp_dir()) == 0 && g_str_has_prefix(base, "quex-print-") &&
         g_str_has_suffix(base, ".pdf");
}

void forget_print_files(GtkRecentManager* manager) {
  GList* items = gtk_recent_manager_get_items(manager);
  for (GList* l = items; l; l = l->next) {
    const char* uri = gtk_recent_info_get_uri(static_cast<GtkRecentInfo*>(l->data));
    if (is_print_file(uri)) gtk_recent_manager_remove_item(manager, uri, nullptr);
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
}

void on_changed(GtkRecentManager* manager, gpointer) { forget_print_files(manager); }

}  // namespace

void add_to_recent_files(const std::string& path) {
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return;
  GtkRecentData data{};
  data.mime_type = const_cast<char*>("text/markdown");
  data.app_name = const_cast<char*>(identity::kProductName);
  data.app_exec = const_cast<char*>("quex %f");
  gtk_recent_manager_add_full(gtk_recent_manager_get_default(), uri, &data);
}

void keep_print_files_out_of_recent() {
  g_signal_connect(gtk_recent_manager_get_default(), "changed", G_CALLBACK(on_changed), nullptr);
}

void save_recent_files() {
  GtkRecentManager* manager = gtk_recent_manager_get_default();
  forget_print_files(manager);
  // The manager writes its store when it announces a change; without this the last few
  // changes wait for a moment the program no longer has.
  g_signal_emit_by_name(manager, "changed");
}

}  // namespace quex
