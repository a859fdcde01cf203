#include "folders.hh"

#include <memory>
#include <system_error>
#include <thread>

#include "error_kinds.hh"
#include "folder_tree.hh"
#include "ui_thread.hh"

namespace quex {

void run_list_folder(Shell& shell, const CallArgs& args, Respond respond) {
  const uint64_t gen = ++shell.folder_gen;
  // Absolute and without "." or "..": the listing's paths then match the paths links resolve to.
  g_autofree char* root = g_canonicalize_filename(path_from_page(args.text("path")).c_str(), nullptr);
  // The worker hands its answer on to the UI thread: a reply is only ever released there.
  // The answer's text is made on the worker too: for a big tree that is most of the work.
  auto work = [&shell, gen, root = std::string(root), respond]() mutable {
    auto listed = std::make_shared<Result<FolderTree>>(list_markdown_tree(root));
    auto text = std::make_shared<std::string>(listed->ok() ? json_text(to_json(listed->value())) : "");
    run_on_ui_thread([&shell, gen, listed, text, respond = std::move(respond)] {
      if (!listed->ok()) return respond->error(listed->error());
      const FolderTree& tree = listed->value();
      if (gen == shell.folder_gen) {
        shell.host.folder_root = tree.root.path;
        shell.folder_watch.watch(tree.root.path, tree.folders_read);
      }
      respond->json(*text);
    });
  };
  try {
    std::thread(std::move(work)).detach();
  } catch (const std::system_error& e) {
    respond->error(error_kind("cannot_list").with(e.what()));
  }
}

Result<Json> run_close_folder(Shell& shell, const CallArgs&) {
  ++shell.folder_gen;
  shell.host.folder_root.clear();
  shell.folder_watch.stop();
  return Json(nullptr);
}

}  // namespace quex
