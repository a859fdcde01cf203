// The print dialog runs nested in the event loop; printing itself ends with "finished".
#include "print_dialog.hh"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "error_kinds.hh"
#include "print_pdf.hh"

namespace quex {
namespace {

struct PrintRun {
  PrintDone done;
  WebKitPrintOperation* operation;
  GtkWindow* parent;
  bool answered = false;

  void answer(Result<bool> result) {
    if (answered) return;
    answered = true;
    done(std::move(result));
  }
};

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  static_cast<PrintRun*>(data)->answer(
      Failure{error_kind("printing_failed").with(error ? error->message : "unknown error")});
}

void on_finished(WebKitPrintOperation* operation, gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  run->answer(true);
  delete run;
  g_object_unref(operation);
}

// What a test says the reader chose: nullopt without one, "" for Cancel, else a PDF file.
std::optional<std::string> test_choice(const Shell& shell) {
  if (!shell.options.automation) return std::nullopt;
  const char* value = std::getenv("QUEX_TEST_PRINT_DIALOG");
  if (!value) return std::nullopt;
  return std::string(value);
}

// Stands in for the reader choosing "Print to File" as PDF in the dialog.
bool print_to_test_file(WebKitPrintOperation* operation, const std::string& path) {
  g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return false;
  g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_print(operation);
  return true;
}

// Answers without printing and lets the operation go ("finished" never comes then).
void let_go(PrintRun* run, Result<bool> answer) {
  g_signal_handlers_disconnect_by_data(run->operation, run);
  run->answer(std::move(answer));
  g_object_unref(run->operation);
  delete run;
}

gboolean show_dialog(gpointer data) {
  auto* run = static_cast<PrintRun*>(data);
  // Cancel ends the operation without "finished".
  if (webkit_print_operation_run_dialog(run->operation, run->parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL)
    let_go(run, false);
  return G_SOURCE_REMOVE;
}

}  // namespace

void print_with_dialog(Shell& shell, PrintDone done) {
  const std::optional<std::string> choice = test_choice(shell);
  if (choice && choice->empty()) return done(false);
  WebKitPrintOperation* operation = webkit_print_operation_new(shell.view);
  g_autoptr(GtkPageSetup) setup = a4_page();
  webkit_print_operation_set_page_setup(operation, setup);
  auto* run = new PrintRun{std::move(done), operation, shell.window};
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), run);
  g_signal_connect(operation, "finished", G_CALLBACK(on_finished), run);
  if (choice) {
    if (!print_to_test_file(operation, *choice)) let_go(run, Failure{"cannot name " + *choice});
    return;
  }
  // The dialog runs a loop of its own: started from the main loop, not from inside the bridge's
  // message handler.
  g_idle_add(show_dialog, run);
}

void run_print_document(Shell& shell, const CallArgs&, Respond respond) {
  print_with_dialog(shell, [respond](Result<bool> done) {
    done.ok() ? respond->value(Json(done.value())) : respond->error(done.error());
  });
}

}  // namespace quex
