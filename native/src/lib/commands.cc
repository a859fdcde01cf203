// One table of commands; adding a command is one row here.
#include "commands.hh"

#include <exception>
#include <initializer_list>
#include <vector>

#include "command_args.hh"
#include "link_target.hh"
#include "path_kind.hh"
#include "read_asset.hh"
#include "read_markdown.hh"

namespace quex {
namespace {

using Args = std::vector<std::string>;
using Body = Result<Json> (*)(HostContext&, Args&);

struct Command {
  std::string_view name;
  std::initializer_list<std::string_view> params;
  Body body;
  /// Text arguments that may be left out; the body receives "" for a missing one, after `params`.
  std::initializer_list<std::string_view> optional = {};
};

template <class T>
Result<Json> as_json(Result<T> r) {
  if (!r.ok()) return Failure{r.error()};
  return to_json(std::move(r).value());
}

Result<Json> null_or_error(const Result<std::monostate>& r) {
  if (!r.ok()) return Failure{r.error()};
  return Json(nullptr);
}

// The open folder widens a document's boundary only when the page says the document was opened
// within it, and only the folder the host itself listed: a followed link that opened some other
// folder since never widens what an earlier document may read.
std::string asset_boundary(const HostContext& h, const std::string& folder_root) {
  const bool within = !folder_root.empty() && !h.folder_root.empty() && path_from_page(folder_root) == h.folder_root;
  return within ? h.folder_root : std::string();
}

const Command kCommands[] = {
    {"read_markdown", {"path"},
     [](HostContext& h, Args& a) {
       const std::string path = path_from_page(a[0]);
       Result<MarkdownFile> file = read_markdown(path);
       if (file.ok()) h.save_targets.protect(path);
       return as_json(std::move(file));
     }},
    {"watch_file", {"path"},
     [](HostContext& h, Args& a) {
       watch_file(h.watch_gen, path_from_page(a[0]), h.emit_file_changed);
       return Result<Json>(Json(nullptr));
     }},
    {"open_external", {"url"},
     [](HostContext& h, Args& a) { return null_or_error(open_external(a[0], h.open_url)); }},
    {"take_pending_open", {},
     [](HostContext& h, Args&) { return Result<Json>(take_pending_open(h.pending)); }},
    {"read_asset", {"mdPath", "relPath"},
     [](HostContext& h, Args& a) {
       return as_json(read_asset(path_from_page(a[0]), a[1], asset_boundary(h, a[2])));
     },
     {"folderRoot"}},
    {"read_image_box", {"mdPath", "relPath"},
     [](HostContext& h, Args& a) {
       return as_json(read_image_box(path_from_page(a[0]), a[1], asset_boundary(h, a[2])));
     },
     {"folderRoot"}},
    // The href is document text, not a path the host gave the page: no path_from_page. As for
    // read_asset, only the folder the host listed counts as the open folder.
    {"resolve_link", {"mdPath", "href"},
     [](HostContext& h, Args& a) {
       const bool within = !a[2].empty() && !h.folder_root.empty() && path_from_page(a[2]) == h.folder_root;
       return as_json(resolve_link(path_from_page(a[0]), a[1], within ? h.folder_root : std::string()));
     },
     {"folderRoot"}},
    {"open_local", {"path"},
     [](HostContext& h, Args& a) { return null_or_error(open_local(path_from_page(a[0]), h.open_file)); }},
    {"open_window", {"path"},
     [](HostContext& h, Args& a) {
       return null_or_error(open_window(path_from_page(a[0]), h.open_window));
     }},
    {"path_kind", {"path"},
     [](HostContext&, Args& a) { return Result<Json>(to_json(path_kind(path_from_page(a[0])))); }},
};

const Command* find_command(std::string_view name) {
  for (const auto& c : kCommands)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace

bool is_host_command(std::string_view name) { return find_command(name) != nullptr; }

Result<Json> invoke_command(HostContext& host, std::string_view name, const Json& args) {
  const Command* cmd = find_command(name);
  if (!cmd) return Failure{"unknown command: " + std::string(name)};
  Args values;
  for (std::string_view param : cmd->params) {
    const auto it = args.is_object() ? args.find(param) : args.end();
    if (!args.is_object() || it == args.end() || !it->is_string())
      return Failure{argument_error(param, name)};
    values.push_back(it->get<std::string>());
  }
  for (std::string_view param : cmd->optional) {
    const auto it = args.find(param);
    if (it == args.end()) {
      values.emplace_back();
      continue;
    }
    if (!it->is_string()) return Failure{argument_error(param, name)};
    values.push_back(it->get<std::string>());
  }
  try {
    return cmd->body(host, values);
  } catch (const std::exception& e) {
    // Commands report through their results; this is only for the unforeseen (allocation).
    return Failure{"internal error in command `" + std::string(name) + "`: " + e.what()};
  }
}

}  // namespace quex
