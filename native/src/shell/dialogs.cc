// GtkFileChooserNative dialogs; tests may answer them through environment variables.
#include "dialogs.hh"

#include <cstdlib>

namespace quex {
namespace {

// Under automation a test names the dialog's answer: a path, or "" for a cancel. Ignored in
// normal runs, so the environment can never steer a user's dialogs.
std::optional<std::optional<std::string>> test_answer(const Shell& shell, const char* var) {
  if (!shell.options.automation) return std::nullopt;
  const char* value = std::getenv(var);
  if (!value) return std::nullopt;
  // The outer optional tells whether a test answers at all, the inner one whether a path was
  // chosen. An empty variable is thus a cancel, while an unset one lets the real dialog run.
  if (!*value) return std::optional<std::string>();
  return std::optional<std::string>(value);
}

// "*.md" matching any letter case, since GTK's patterns are case-sensitive.
std::string any_case_pattern(const std::string& ext) {
  std::string out = "*.";
  for (char c : ext) {
    const char lower = g_ascii_tolower(c), upper = g_ascii_toupper(c);
    // Digits and other characters without case go in as they are: "mp3" becomes "*.[mM][pP]3".
    if (lower == upper) {
      out += c;
    } else {
      out += '[';
      out += lower;
      out += upper;
      out += ']';
    }
  }
  return out;
}

// The answer's receiver lives as long as the dialog's response handler: GLib frees it with the
// handler, once the dialog is gone, whether it was answered or not.
struct Pending {
  DialogDone done;
};

void free_pending(gpointer data, GClosure*) { delete static_cast<Pending*>(data); }

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    g_autofree char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (file) path = file;
  }
  static_cast<Pending*>(data)->done(std::move(path));
  // Our reference since run(); the signal emission holds its own until this handler returns.
  g_object_unref(dialog);
}

// The window closed under a dialog never answered: the dialog goes, and with it our reference.
// Connected with the dialog as its object, so it is dropped once an answer has freed the dialog.
void on_parent_destroyed(GtkWidget*, gpointer dialog) {
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
  g_object_unref(dialog);
}

void run(Shell& shell, GtkFileChooserNative* dialog, DialogDone done) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new Pending{std::move(done)}, free_pending,
                        G_CONNECT_DEFAULT);
  g_signal_connect_object(shell.window, "destroy", G_CALLBACK(on_parent_destroyed), dialog, G_CONNECT_DEFAULT);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void show_open_dialog(Shell& shell, const std::vector<DialogFilter>& filters, const std::optional<std::string>& title,
                      DialogDone done) {
  if (auto answer = test_answer(shell, "QUEX_TEST_OPEN_DIALOG")) return done(*answer);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title ? title->c_str() : nullptr, shell.window,
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, any_case_pattern(ext).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);  // takes the floating ref
  }
  run(shell, dialog, std::move(done));
}

void show_save_dialog(Shell& shell, const std::string& default_path, const std::optional<std::string>& title,
                      DialogDone done) {
  if (auto answer = test_answer(shell, "QUEX_TEST_SAVE_DIALOG")) return done(*answer);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title ? title->c_str() : nullptr, shell.window,
                                                             GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  if (!default_path.empty()) {
    g_autofree char* base = g_path_get_basename(default_path.c_str());
    if (g_path_is_absolute(default_path.c_str())) {
      g_autofree char* dir = g_path_get_dirname(default_path.c_str());
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), dir);
    }
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), base);
  }
  run(shell, dialog, std::move(done));
}

void show_folder_dialog(Shell& shell, const std::optional<std::string>& title, DialogDone done) {
  if (auto answer = test_answer(shell, "QUEX_TEST_FOLDER_DIALOG")) return done(*answer);
  run(shell,
      gtk_file_chooser_native_new(title ? title->c_str() : nullptr, shell.window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                  nullptr, nullptr),
      std::move(done));
}

namespace {

DialogDone answer_path(Respond respond) {
  return
      [respond](std::optional<std::string> path) { respond->value(path ? Json(path_to_page(*path)) : Json(nullptr)); };
}

}  // namespace

void run_dialog_open(Shell& shell, const CallArgs& args, Respond respond) {
  Result<std::vector<DialogFilter>> filters = dialog_filters_arg(args.json(), "dialog_open");
  if (!filters.ok()) return respond->error(filters.error());
  show_open_dialog(shell, filters.value(), args.optional_text("title"), answer_path(std::move(respond)));
}

void run_dialog_save(Shell& shell, const CallArgs& args, Respond respond) {
  const std::optional<std::string> proposed = args.optional_text("defaultPath");
  show_save_dialog(shell, proposed ? path_from_page(*proposed) : std::string(), args.optional_text("title"),
                   [&shell, respond](std::optional<std::string> path) {
                     if (!path) return respond->value(Json(nullptr));
                     // Remember the exact path handed to the page: it may write there and nowhere else.
                     shell.host.save_targets.allow(*path);
                     respond->value(Json(path_to_page(*path)));
                   });
}

void run_dialog_open_folder(Shell& shell, const CallArgs& args, Respond respond) {
  show_folder_dialog(shell, args.optional_text("title"), answer_path(std::move(respond)));
}

}  // namespace quex
