/*
 * Carries out the page's two write commands, which differ only in how they read their data and
 * share one path: resolve the target, then write the bytes.
 */
#include "write_files.hh"

#include "error_kinds.hh"
#include "output_file.hh"

namespace quex {
namespace {

Result<Json> write_file(Shell& shell, std::string_view command, const std::string& page_path, std::string_view bytes) {
  const Result<std::string> target = shell.host.save_targets.writable(path_from_page(page_path), command, page_path);
  if (!target.ok()) return Failure{target.error()};
  const Result<bool> written = write_output(target.value(), bytes);
  // The message names the path as the page sent it, though the write went to the one writable()
  // returned.
  if (!written.ok()) return Failure{error_kind("cannot_write").with(page_path) + ": " + written.error()};
  return Json(nullptr);
}

}  // namespace

Result<Json> run_write_text_file(Shell& shell, const CallArgs& args) {
  return write_file(shell, "write_text_file", args.text("path"), args.text("contents"));
}

Result<Json> run_write_binary_file(Shell& shell, const CallArgs& args) {
  return write_file(shell, "write_binary_file", args.text("path"), args.bytes("base64"));
}

}  // namespace quex
