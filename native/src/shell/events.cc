// Event delivery: the payload travels as a JSON text argument, never as script source.
#include "events.hh"

#include "ui_thread.hh"

namespace quex {

// Serializes the payload on the caller's thread, then on the UI thread passes name and text as
// arguments to a fixed script, so neither can change what runs.
void emit_to_page(Shell& shell, const std::string& name, const Json& payload) {
  std::string payload_text = json_text(payload);
  run_on_ui_thread([&shell, name, payload_text = std::move(payload_text)] {
    // Holds a strong reference until the closure ends; `shell` is captured by reference and must
    // outlive it.
    g_autoptr(WebKitWebView) view = WEBKIT_WEB_VIEW(g_weak_ref_get(&shell.view_ref));
    if (!view || !view_shows_our_page(view)) return;
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "name", "s", name.c_str());
    g_variant_dict_insert(&args, "payload", "s", payload_text.c_str());
    // An event sent before the page defines __quexEmit is lost, not queued.
    webkit_web_view_call_async_javascript_function(view, "if (window.__quexEmit) window.__quexEmit(name, payload);", -1,
                                                   g_variant_dict_end(&args), nullptr, nullptr, nullptr, nullptr,
                                                   nullptr);
  });
}

}  // namespace quex
