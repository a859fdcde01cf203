// Web view set-up: persistent local storage, the quex scheme, the bridge, and guards.
#include "web_view.hh"

#include <string>
#include <vector>

#include "bridge.hh"
#include "downloads.hh"
#include "identity.hh"
#include "languages.hh"
#include "page_address.hh"
#include "page_scheme.hh"
#include "text.hh"

namespace quex {
namespace {

// Returning TRUE tells WebKit that the decision was made here, while FALSE leaves it to the
// default handler. Response decisions match neither branch and so take the default.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  const Shell& shell = *static_cast<Shell*>(data);
  // New windows are refused before the address is looked at, so a link that asks for its own
  // window opens nothing, even when navigation_allowed would accept its address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    if (!uri || !navigation_allowed(uri, shell.options.automation)) {
      g_print("[QUEX] navigation refused: %s\n", log_text(webkit_uri_request_get_uri(request)).c_str());
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;  // the default: go ahead
}

// Keeps only the items that copy or select; nothing that opens, reloads or inspects a page.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // Removing an item changes the menu's own list, so the loop walks a copy. The copy is shallow:
  // g_list_free releases its links, and the items still belong to the menu.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* l = items; l; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    // Separators and custom items carry none of these four stock actions, so they fall to the
    // default and are removed too.
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
      case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: break;
      default: webkit_context_menu_remove(menu, item);
    }
  }
  g_list_free(items);
  return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu at all
}

// The end of the process is only logged, with the reason as the enum's number (0 for a crash);
// nothing here reloads the page.
gboolean on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  g_printerr("[QUEX] the web process ended (reason %d)\n", static_cast<int>(reason));
  return FALSE;
}

// The std::string is built before g_autofree releases dir, so the caller gets its own copy.
std::string data_folder() {
  g_autofree char* dir = g_build_filename(g_get_user_data_dir(), identity::kIdentifier, nullptr);
  return dir;
}

// The cache has a base folder of its own, so emptying the user's cache leaves the local storage
// under data_folder in place.
std::string cache_folder() {
  g_autofree char* dir = g_build_filename(g_get_user_cache_dir(), identity::kIdentifier, nullptr);
  return dir;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data);

// A session asks for a view to drive and gets the existing one rather than a new one. The shell's
// view field must be set by then, and create_web_view leaves that to its caller.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) { return static_cast<Shell*>(data)->view; }

// The session object first exists here, so this is where its create-web-view signal is connected.
// The session holds its own reference to info, hence the unref.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "quex");
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

// The page starts in the desktop's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); left alone,
// the web view reports en-US whatever the desktop says.
void use_desktop_languages(WebKitWebContext* context) {
  const std::vector<std::string> tags = desktop_language_tags();
  if (tags.empty()) return;
  std::vector<const char*> list;
  // The list borrows its pointers from tags, which must stay unchanged until the call below. The
  // extra slot is for the closing nullptr.
  list.reserve(tags.size() + 1);
  for (const std::string& tag : tags) list.push_back(tag.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

}  // namespace

// The scheme, downloads and languages are set on the context, and the bridge on the content
// manager, before the view exists, so the first load already finds them. The signal handlers keep
// the address of shell, so it must outlive the view. No page is loaded here.
WebKitWebView* create_web_view(Shell& shell) {
  const std::string data = data_folder(), cache = cache_folder();
  g_autoptr(WebKitWebsiteDataManager) manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  g_autoptr(WebKitWebContext) context = webkit_web_context_new_with_website_data_manager(manager);
  if (!context) return nullptr;
  register_page_scheme(context);
  handle_downloads(context);
  use_desktop_languages(context);
  if (shell.options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }

  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  install_bridge(shell, content);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      // An export's standard output carries only the written path.
      "enable-write-console-messages-to-stdout", !shell.options.export_job.has_value(), "enable-developer-extras",
      FALSE, "javascript-can-open-windows-automatically", FALSE, "javascript-can-access-clipboard", TRUE,
      "allow-file-access-from-file-urls", FALSE, "allow-universal-access-from-file-urls", FALSE,
      "enable-back-forward-navigation-gestures", FALSE,
      // A document is text and pictures: painting it without GL compositing takes a third less
      // memory and starts without a GL context, and scrolling keeps up (measured).
      "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);
  // The context, the content manager and the automation flag can be set only at construction,
  // hence g_object_new with properties instead of setters afterwards.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, "settings", settings, "is-controlled-by-automation",
                                            shell.options.automation, nullptr));
  // The view holds its own reference to the settings; dropping ours before the null test covers
  // both outcomes.
  g_object_unref(settings);
  if (!view) return nullptr;
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), &shell);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
  return view;
}

}  // namespace quex
