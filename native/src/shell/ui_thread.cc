// Marshalling onto the main loop with g_main_context_invoke_full.
#include "ui_thread.hh"

#include <glib.h>

namespace quex {
namespace {

// Hands the callable over to GLib as a heap object: the main context runs it once through
// run_once, then frees it through destroy, so the caller keeps nothing.
gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void run_on_ui_thread(std::function<void()> fn) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(fn)), destroy);
}

}  // namespace quex
