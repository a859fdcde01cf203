// Every page request gets one answer: a JSON result or an error text.
#include "bridge.hh"

#include <sys/random.h>

#include <cstdio>
#include <memory>

#include "error_kinds.hh"
#include "identity.hh"
#include "json_text.hh"
#include "page_scheme.hh"
#include "recent_files.hh"
#include "shell_commands.hh"

namespace quex {
namespace {

// The answer to one request; may outlive the signal (dialogs answer later).
class Reply : public Responder {
 public:
  Reply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~Reply() override {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  void value(const Json& result) override { json(json_text(result)); }
  // The result travels as JSON text, which the bridge script parses: handing WebKit a built value
  // instead costs seconds for a large one (a folder's listing has tens of thousands of objects).
  void json(const std::string& text) override {
    g_autoptr(JSCValue) v = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, v);
  }
  void error(const std::string& text) override {
    webkit_script_message_reply_return_error_message(reply_, text.c_str());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// The core's commands first, then the shell's; a name in neither is refused.
void dispatch(Shell& shell, const std::string& command, const Json& args, const Respond& reply) {
  if (const CoreCommand* row = find_core_command(command)) return run_row(*row, shell.host, args, reply);
  if (const ShellCommand* row = find_shell_command(command)) return run_row(*row, shell, args, reply);
  reply->error(unknown_command(command));
}

// A document the reader opens goes to the desktop's recent files; an export opens none.
void note_opened_document(const Shell& shell, const std::string& path) {
  if (shell.options.export_job) return;
  g_autofree char* canonical = g_canonicalize_filename(path.c_str(), nullptr);
  add_to_recent_files(canonical);
}

// The seal the host wrote into the bridge script: only the top frame's bridge knows it.
bool carries_seal(const Shell& shell, const Json& message) {
  const auto it = message.find("seal");
  return it != message.end() && it->is_string() && !shell.bridge_seal.empty() &&
         it->get<std::string>() == shell.bridge_seal;
}

// 128 random bits from the kernel, as hex.
std::string random_seal() {
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return "";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

gboolean on_script_message_with_reply_received(WebKitUserContentManager*, JSCValue* value,
                                               WebKitScriptMessageReply* raw_reply, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  auto reply = std::make_shared<Reply>(raw_reply, jsc_value_get_context(value));
  if (!view_shows_our_page(shell.view)) {
    reply->error(error_kind("permission_denied").with("the bridge serves only ") + identity::kPageUri);
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_json(value, 0);
  const Json message = text ? Json::parse(text, nullptr, false) : Json();
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    reply->error(error_kind("invalid_message").with("expected {command, args}"));
    return TRUE;
  }
  if (!carries_seal(shell, message)) {
    reply->error(error_kind("permission_denied").with("the bridge answers only its page's own script"));
    return TRUE;
  }
  const Json args = message.contains("args") ? message["args"] : Json::object();
  dispatch(shell, message["command"].get<std::string>(), args, reply);
  return TRUE;
}

// The page's "[QUEX] …" console lines, written to our standard output; the bridge script keeps
// them off the console, which WebKit copies to the web process's standard error.
gboolean on_console_line(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*, gpointer data) {
  const Shell& shell = *static_cast<Shell*>(data);
  if (!view_shows_our_page(shell.view)) return TRUE;
  g_autofree char* text = jsc_value_to_json(value, 0);
  const Json message = text ? Json::parse(text, nullptr, false) : Json();
  if (!message.is_object() || !carries_seal(shell, message) || !message.contains("line") ||
      !message["line"].is_string())
    return TRUE;
  const std::string line = message["line"].get<std::string>();
  if (!line.starts_with("[QUEX]")) return TRUE;
  // An export's standard output carries only the written path.
  FILE* out = shell.options.export_job ? stderr : stdout;
  std::fputs(line.c_str(), out);
  std::fputc('\n', out);
  std::fflush(out);
  return TRUE;  // the automatic reply (undefined) is all the page needs
}

}  // namespace

void install_bridge(Shell& shell, WebKitUserContentManager* manager) {
  const std::string allow = std::string(identity::kPageOrigin) + "/*";
  const char* const allow_list[] = {allow.c_str(), nullptr};
  // Without a seal no message is answered: the page then reports the bridge as broken.
  shell.bridge_seal = random_seal();
  shell.host.document_read = [&shell](const std::string& path) { note_opened_document(shell, path); };
  std::string source = bridge_script();
  const auto fill = [&source](std::string_view placeholder, const std::string& value) {
    if (const size_t at = source.find(placeholder); at != std::string::npos)
      source.replace(at, placeholder.size(), value);
  };
  fill("@QUEX_BRIDGE_SEAL@", shell.bridge_seal);
  fill("@QUEX_START_DOCUMENT@", shell.pending.empty() ? "false" : "true");
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  g_signal_connect(manager, "script-message-with-reply-received::quex",
                   G_CALLBACK(on_script_message_with_reply_received), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "quex", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::quexConsole", G_CALLBACK(on_console_line), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "quexConsole", nullptr);
}

}  // namespace quex
