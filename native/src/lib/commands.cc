// One table of commands; adding a command is one row here.
#include "commands.hh"

#include <memory>

#include "error_kinds.hh"
#include "link_target.hh"
#include "path_kind.hh"
#include "read_asset.hh"
#include "read_markdown.hh"

namespace quex {
namespace {

// Passes a failure on unchanged and turns a value into JSON through the to_json overload for its
// type.
template <class T>
Result<Json> as_json(Result<T> r) {
  if (!r.ok()) return Failure{r.error()};
  return to_json(std::move(r).value());
}

// For commands that have nothing to return: success reaches the page as JSON null.
Result<Json> null_or_error(const Result<std::monostate>& r) {
  if (!r.ok()) return Failure{r.error()};
  return Json(nullptr);
}

constexpr ArgRule kPath{"path"};
constexpr ArgRule kMdPath{"mdPath"};
// The open folder, for a document opened within it.
constexpr ArgRule kFolderRoot{"folderRoot", ArgType::string, true};

// The open folder widens a document's boundary only when the page says the document was opened
// within it, and only the folder the host itself listed: a followed link that opened some other
// folder since never widens what an earlier document may read.
std::string asset_boundary(const HostContext& h, const CallArgs& a) {
  const std::string folder_root = a.text("folderRoot");
  const bool within = !folder_root.empty() && !h.folder_root.empty() && path_from_page(folder_root) == h.folder_root;
  return within ? h.folder_root : std::string();
}

std::string page_path(const CallArgs& a, std::string_view name) { return path_from_page(a.text(name)); }

const CoreCommand kCommands[] = {
    {"read_markdown",
     {kPath},
     [](HostContext& h, const CallArgs& a) {
       const std::string path = page_path(a, "path");
       Result<MarkdownFile> file = read_markdown(path);
       if (file.ok()) {
         h.save_targets.protect(path);
         if (h.document_read) h.document_read(path);
       }
       return as_json(std::move(file));
     }},
    {"watch_file",
     {kPath},
     [](HostContext& h, const CallArgs& a) {
       watch_file(h.watch_gen, page_path(a, "path"), h.emit_file_changed);
       return Result<Json>(Json(nullptr));
     }},
    {"open_external",
     {{"url"}},
     [](HostContext& h, const CallArgs& a) { return null_or_error(open_external(a.text("url"), h.open_url)); }},
    {"take_pending_open",
     {},
     [](HostContext& h, const CallArgs&) { return Result<Json>(take_pending_open(h.pending)); }},
    {"read_asset",
     {kMdPath, {"relPath"}, kFolderRoot},
     [](HostContext& h, const CallArgs& a) {
       return as_json(read_asset(page_path(a, "mdPath"), a.text("relPath"), asset_boundary(h, a)));
     }},
    {"read_image_box",
     {kMdPath, {"relPath"}, kFolderRoot},
     [](HostContext& h, const CallArgs& a) {
       return as_json(read_image_box(page_path(a, "mdPath"), a.text("relPath"), asset_boundary(h, a)));
     }},
    // The href is document text, not a path the host gave the page: no path_from_page. As for
    // read_asset, only the folder the host listed counts as the open folder.
    {"resolve_link",
     {kMdPath, {"href"}, kFolderRoot},
     [](HostContext& h, const CallArgs& a) {
       return as_json(resolve_link(page_path(a, "mdPath"), a.text("href"), asset_boundary(h, a)));
     }},
    {"open_local",
     {kPath},
     [](HostContext& h, const CallArgs& a) { return null_or_error(open_local(page_path(a, "path"), h.open_file)); }},
    {"open_window",
     {kPath},
     [](HostContext& h, const CallArgs& a) { return null_or_error(open_window(page_path(a, "path"), h.open_window)); }},
    {"path_kind",
     {kPath},
     [](HostContext&, const CallArgs& a) { return Result<Json>(to_json(path_kind(page_path(a, "path")))); }},
};

// Keeps the one answer of a core command, which always answers at once.
struct Kept : Responder {
  Result<Json> kept = Failure{"no answer"};
  void value(const Json& result) override { kept = result; }
  void json(const std::string& text) override { kept = Json::parse(text); }
  void error(const std::string& text) override { kept = Failure{text}; }
};

}  // namespace

std::span<const CoreCommand> core_commands() { return kCommands; }

const CoreCommand* find_core_command(std::string_view name) { return find_row(kCommands, name); }

std::string unknown_command(std::string_view name) { return error_kind("unknown_command").with(name); }

Result<Json> invoke_command(HostContext& host, std::string_view name, const Json& args) {
  const CoreCommand* row = find_core_command(name);
  if (!row) return Failure{unknown_command(name)};
  auto kept = std::make_shared<Kept>();
  run_row(*row, host, args, kept);
  return std::move(kept->kept);
}

}  // namespace quex
