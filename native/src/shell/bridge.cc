// Every page request gets one answer: a JSON result or an error text.
#include "bridge.hh"

#include <sys/random.h>

#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "base64.hh"
#include "command_args.hh"
#include "dialogs.hh"
#include "folder_tree.hh"
#include "identity.hh"
#include "json_text.hh"
#include "output_file.hh"
#include "page_scheme.hh"
#include "print_dialog.hh"
#include "print_pdf.hh"
#include "recent_files.hh"
#include "ui_thread.hh"

namespace quex {
namespace {

// The answer to one request; may outlive the signal (dialogs answer later).
class Reply {
 public:
  Reply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~Reply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  void value(const Json& result) { json(json_text(result)); }
  // The result travels as JSON text, which the bridge script parses: handing WebKit a built value
  // instead costs seconds for a large one (a folder's listing has tens of thousands of objects).
  void json(const std::string& text) {
    g_autoptr(JSCValue) v = jsc_value_new_string(context_, text.c_str());
    webkit_script_message_reply_return_value(reply_, v);
  }
  void error(const std::string& text) {
    webkit_script_message_reply_return_error_message(reply_, text.c_str());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

using ReplyPtr = std::shared_ptr<Reply>;

const std::string* string_arg(const Json& args, const char* name) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(name);
  return it != args.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// ---- facilities ----

void dialog_open(Shell& shell, const Json& args, ReplyPtr reply) {
  Result<std::vector<DialogFilter>> filters = dialog_filters_arg(args, "dialog_open");
  if (!filters.ok()) return reply->error(filters.error());
  Result<std::optional<std::string>> title = optional_string_arg(args, "title", "dialog_open");
  if (!title.ok()) return reply->error(title.error());
  show_open_dialog(shell, filters.value(), title.value(), [reply](std::optional<std::string> path) {
    reply->value(path ? Json(path_to_page(*path)) : Json(nullptr));
  });
}

void dialog_save(Shell& shell, const Json& args, ReplyPtr reply) {
  Result<std::optional<std::string>> default_path = optional_string_arg(args, "defaultPath", "dialog_save");
  if (!default_path.ok()) return reply->error(default_path.error());
  Result<std::optional<std::string>> title = optional_string_arg(args, "title", "dialog_save");
  if (!title.ok()) return reply->error(title.error());
  const std::string proposed = default_path.value() ? path_from_page(*default_path.value()) : std::string();
  show_save_dialog(shell, proposed, title.value(), [&shell, reply](std::optional<std::string> path) {
    if (!path) return reply->value(Json(nullptr));
    // Remember the exact path handed to the page: it may write there and nowhere else.
    shell.host.save_targets.allow(*path);
    reply->value(Json(path_to_page(*path)));
  });
}

void dialog_open_folder(Shell& shell, const Json& args, ReplyPtr reply) {
  Result<std::optional<std::string>> title = optional_string_arg(args, "title", "dialog_open_folder");
  if (!title.ok()) return reply->error(title.error());
  show_folder_dialog(shell, title.value(), [reply](std::optional<std::string> path) {
    reply->value(path ? Json(path_to_page(*path)) : Json(nullptr));
  });
}

// Lists on a worker thread (a big tree takes a while) and answers on the UI thread. Every
// request replies, but only the newest list_folder or close_folder sets the open folder.
void list_folder(Shell& shell, const Json& args, ReplyPtr reply) {
  const std::string* path = string_arg(args, "path");
  if (!path) return reply->error(argument_error("path", "list_folder"));
  const uint64_t gen = ++shell.folder_gen;
  // Absolute and without "." or "..": the listing's paths then match the paths links resolve to.
  g_autofree char* root = g_canonicalize_filename(path_from_page(*path).c_str(), nullptr);
  // The worker hands its reply on to the UI thread: a Reply is only ever released there.
  // The reply's text is made on the worker too: for a big tree that is most of the work.
  auto work = [&shell, gen, root = std::string(root), reply]() mutable {
    auto listed = std::make_shared<Result<FolderTree>>(list_markdown_tree(root));
    auto text = std::make_shared<std::string>(listed->ok() ? json_text(to_json(listed->value())) : "");
    run_on_ui_thread([&shell, gen, listed, text, reply = std::move(reply)] {
      if (!listed->ok()) return reply->error(listed->error());
      const FolderTree& tree = listed->value();
      if (gen == shell.folder_gen) {
        shell.host.folder_root = tree.root.path;
        shell.folder_watch.watch(tree.root.path, tree.folders_read);
      }
      reply->json(*text);
    });
  };
  try {
    std::thread(std::move(work)).detach();
  } catch (const std::system_error& e) {
    reply->error(std::string("cannot list the folder: ") + e.what());
  }
}

void close_folder(Shell& shell, const Json&, ReplyPtr reply) {
  ++shell.folder_gen;
  shell.host.folder_root.clear();
  shell.folder_watch.stop();
  reply->value(Json(nullptr));
}

// Writes only where the save dialog pointed; anything else is refused without effect.
void write_file(Shell& shell, const std::string& command, const std::string& page_path,
                const std::string& bytes, const ReplyPtr& reply) {
  const Result<std::string> target = shell.host.save_targets.writable(path_from_page(page_path), command, page_path);
  if (!target.ok()) return reply->error(target.error());
  const Result<bool> written = write_output(target.value(), bytes);
  if (!written.ok()) return reply->error("cannot write " + page_path + ": " + written.error());
  reply->value(Json(nullptr));
}

void write_text_file(Shell& shell, const Json& args, ReplyPtr reply) {
  const std::string* path = string_arg(args, "path");
  if (!path) return reply->error(argument_error("path", "write_text_file"));
  const std::string* contents = string_arg(args, "contents");
  if (!contents) return reply->error(argument_error("contents", "write_text_file"));
  write_file(shell, "write_text_file", *path, *contents, reply);
}

void write_binary_file(Shell& shell, const Json& args, ReplyPtr reply) {
  const std::string* path = string_arg(args, "path");
  if (!path) return reply->error(argument_error("path", "write_binary_file"));
  const std::string* data = string_arg(args, "base64");
  const std::optional<std::string> bytes = data ? decode_base64(*data) : std::nullopt;
  if (!bytes) return reply->error(argument_error("base64", "write_binary_file", "base64 text"));
  write_file(shell, "write_binary_file", *path, *bytes, reply);
}

// Prints the page to a PDF where the save dialog pointed, with its outline, links and properties.
void print_pdf(Shell& shell, const Json& args, ReplyPtr reply) {
  const std::string* path = string_arg(args, "path");
  if (!path) return reply->error(argument_error("path", "print_pdf"));
  const Result<std::string> target = shell.host.save_targets.writable(path_from_page(*path), "print_pdf", *path);
  if (!target.ok()) return reply->error(target.error());
  PdfRequest request{target.value(), {}, {}, {}};
  for (auto [name, field] : {std::pair{"title", &request.info.title}, std::pair{"author", &request.info.author},
                             std::pair{"lang", &request.info.lang}, std::pair{"text", &request.text}}) {
    if (args.contains(name) && !args[name].is_null()) {
      const std::string* value = string_arg(args, name);
      if (!value) return reply->error(argument_error(name, "print_pdf"));
      *field = *value;
    }
  }
  if (args.contains("marks")) {
    Result<std::vector<PdfMark>> marks = marks_from_json(args["marks"]);
    if (!marks.ok()) return reply->error(argument_error("marks", "print_pdf", marks.error().c_str()));
    request.marks = std::move(marks).value();
  }
  print_view_to_pdf(shell, std::move(request), [reply](Result<PdfFinished> done) {
    if (!done.ok()) return reply->error(done.error());
    reply->value(Json{{"pages", done.value().pages},
                      {"bookmarks", done.value().bookmarks},
                      {"links", done.value().links}});
  });
}

// Paper: the system's print dialog on the page's print layout; true once printed, false when cancelled.
void print_document(Shell& shell, const Json&, ReplyPtr reply) {
  print_with_dialog(shell, [reply](Result<bool> done) {
    done.ok() ? reply->value(Json(done.value())) : reply->error(done.error());
  });
}

// A document the reader opens goes to the desktop's recent files; an export opens none.
void note_opened_document(const Shell& shell, const Json& file) {
  if (shell.options.export_job || !file.is_object() || !file.contains("path") || !file["path"].is_string()) return;
  g_autofree char* path = g_canonicalize_filename(path_from_page(file["path"].get<std::string>()).c_str(), nullptr);
  add_to_recent_files(path);
}

// The command line's export, handed to the page once.
void take_export_job(Shell& shell, const Json&, ReplyPtr reply) {
  if (!shell.pending_export) return reply->value(Json(nullptr));
  const Json job = export_job_json(*shell.pending_export);
  shell.pending_export.reset();
  reply->value(job);
}

// The page's word on the command line's export: the written path, or why there is none. The
// program ends once the page has its answer.
void finish_export_job(Shell& shell, const Json& args, ReplyPtr reply) {
  if (!shell.options.export_job) return reply->error("permission denied: there is no export job");
  const std::string* error = string_arg(args, "error");
  if (error) {
    std::fprintf(stderr, "quex: cannot export %s: %s\n", shell.options.export_job->input.c_str(), error->c_str());
    shell.exit_status = 1;
  } else {
    // Written to standard output, the file's bytes are all that goes there.
    if (output_kind(shell.options.export_job->output) != OutputKind::standard_output) {
      std::printf("%s\n", shell.options.export_job->output.c_str());
      std::fflush(stdout);
    }
    shell.exit_status = 0;
  }
  reply->value(Json(nullptr));
  g_idle_add([](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
}

void set_title(Shell& shell, const Json& args, ReplyPtr reply) {
  const std::string* title = string_arg(args, "title");
  if (!title) return reply->error(argument_error("title", "set_title"));
  if (shell.window) gtk_window_set_title(shell.window, title->c_str());
  reply->value(Json(nullptr));
}

// The page's permission list for shell facilities: anything not here is refused.
struct Facility {
  const char* name;
  void (*run)(Shell&, const Json&, ReplyPtr);
};
// Sized by its rows: a count written by hand once left an empty row that crashed the lookup.
constexpr Facility kFacilities[] = {
    {"dialog_open", dialog_open},
    {"dialog_open_folder", dialog_open_folder},
    {"list_folder", list_folder},
    {"close_folder", close_folder},
    {"dialog_save", dialog_save},
    {"write_text_file", write_text_file},
    {"write_binary_file", write_binary_file},
    {"print_pdf", print_pdf},
    {"print_document", print_document},
    {"take_export_job", take_export_job},
    {"finish_export_job", finish_export_job},
    {"set_title", set_title},
};

const Facility* find_facility(const std::string& name) {
  for (const auto& f : kFacilities)
    if (name == f.name) return &f;
  return nullptr;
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
    reply->error(std::string("permission denied: the bridge serves only ") + identity::kPageUri);
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_json(value, 0);
  const Json message = text ? Json::parse(text, nullptr, false) : Json();
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    reply->error("invalid message: expected {command, args}");
    return TRUE;
  }
  if (!carries_seal(shell, message)) {
    reply->error("permission denied: the bridge answers only its page's own script");
    return TRUE;
  }
  const std::string command = message["command"].get<std::string>();
  const Json args = message.contains("args") ? message["args"] : Json::object();
  if (is_host_command(command)) {
    Result<Json> r = invoke_command(shell.host, command, args);
    if (r.ok() && command == "read_markdown") note_opened_document(shell, r.value());
    r.ok() ? reply->value(r.value()) : reply->error(r.error());
  } else if (const Facility* f = find_facility(command)) {
    f->run(shell, args, reply);
  } else {
    reply->error("unknown command: " + command);
  }
  return TRUE;
}

// The page's "[QUEX] …" console lines, copied to our standard output (WebKit writes console
// messages to the web process's standard error).
gboolean on_console_line(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*,
                         gpointer data) {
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
  std::string source = bridge_script();
  const auto fill = [&source](std::string_view placeholder, const std::string& value) {
    if (const size_t at = source.find(placeholder); at != std::string::npos)
      source.replace(at, placeholder.size(), value);
  };
  fill("@QUEX_BRIDGE_SEAL@", shell.bridge_seal);
  fill("@QUEX_START_DOCUMENT@", shell.pending.empty() ? "false" : "true");
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  g_signal_connect(manager, "script-message-with-reply-received::quex",
                   G_CALLBACK(on_script_message_with_reply_received), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "quex", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::quexConsole",
                   G_CALLBACK(on_console_line), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "quexConsole",
                                                                         nullptr);
}

}  // namespace quex
