#include "export_run.hh"

#include <cstdio>

#include "error_kinds.hh"
#include "output_file.hh"

namespace quex {

Result<Json> run_take_export_job(Shell& shell, const CallArgs&) {
  if (!shell.pending_export) return Json(nullptr);
  const Json job = export_job_json(*shell.pending_export);
  shell.pending_export.reset();
  return job;
}

Result<Json> run_finish_export_job(Shell& shell, const CallArgs& args) {
  if (!shell.options.export_job) return Failure{error_kind("permission_denied").with("there is no export job")};
  if (const std::optional<std::string> error = args.optional_text("error")) {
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
  // Ends from the main loop, after this answer has gone.
  g_idle_add(
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  return Json(nullptr);
}

}  // namespace quex
