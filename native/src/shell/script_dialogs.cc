// The page's alerts and confirmations, shown as the program's own dialogs.
#include "script_dialogs.hh"

#include <cstdlib>

#include "dialog_text.hh"

namespace quex {
namespace {

// Under automation WebDriver answers script dialogs itself; a test that looks at our own sets
// the variable. Ignored in normal runs.
bool driver_answers(const Shell& shell) { return shell.options.automation && !std::getenv("QUEX_TEST_OWN_DIALOGS"); }

void unref_script_dialog(gpointer dialog, GClosure*) {
  webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(dialog));
}

void on_response(GtkDialog* box, gint response, gpointer data) {
  auto* dialog = static_cast<WebKitScriptDialog*>(data);
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  webkit_script_dialog_close(dialog);
  // The handler's reference on the script dialog goes with the box.
  gtk_widget_destroy(GTK_WIDGET(box));
}

GtkWidget* message_box(GtkWindow* parent, bool confirm, const DialogText& text) {
  GtkWidget* box = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                          confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text.heading.c_str());
  if (!text.detail.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", text.detail.c_str());
  gtk_window_set_title(GTK_WINDOW(box), text.title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  return box;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  const Shell& shell = *static_cast<Shell*>(data);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // The page asks for no text and never leaves itself: those keep the toolkit's handling.
  if (driver_answers(shell) || !shell.window ||
      (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM))
    return FALSE;
  const DialogText text = dialog_text(webkit_script_dialog_get_message(dialog));
  GtkWidget* box = message_box(shell.window, type == WEBKIT_SCRIPT_DIALOG_CONFIRM, text);
  // Answered later: the page waits until the box is answered or goes with the window.
  g_signal_connect_data(box, "response", G_CALLBACK(on_response), webkit_script_dialog_ref(dialog), unref_script_dialog,
                        G_CONNECT_DEFAULT);
  gtk_widget_show(box);
  return TRUE;
}

}  // namespace

void handle_script_dialogs(Shell& shell) {
  g_signal_connect(shell.view, "script-dialog", G_CALLBACK(on_script_dialog), &shell);
}

}  // namespace quex
