// Process entry: the command line is read before anything of the shell exists.
#include <cstdio>
#include <iostream>
#include <utility>

#include "lib/command_line.hh"
#include "lib/identity.hh"
#include "shell/launchers.hh"
#include "shell/private_display.hh"
#include "shell/shell.hh"

namespace {

int run_export(quex::ShellOptions options, const quex::ExportJob& job) {
  quex::PrivateDisplay display;
  if (!quex::PrivateDisplay::desktop_has_one()) {
    const std::string error = display.start();
    if (!error.empty()) {
      std::fprintf(stderr, "quex: %s\n", error.c_str());
      return 2;
    }
  }
  options.export_job = job;
  return quex::run_shell({}, options);
}

// Every document named opens: this process shows the first, and each further one gets a
// process and window of its own.
int run_viewer(const quex::ShellOptions& options, std::vector<std::string> paths) {
  if (paths.size() > 1) {
    const quex::PathLauncher open_window = quex::window_launcher(options.executable, options.automation);
    for (size_t i = 1; i < paths.size(); ++i)
      if (auto error = open_window(paths[i]))
        std::fprintf(stderr, "quex: cannot open %s: %s\n", paths[i].c_str(), error->c_str());
    paths.resize(1);
  }
  return quex::run_shell(std::move(paths), options);
}

}  // namespace

// An exception escaping here is a fault: the runtime reports it and ends the process.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  const std::vector<std::string> args(argv + 1, argv + argc);
  quex::Result<quex::CommandLine> cl = quex::parse_command_line(args);
  if (!cl.ok()) {
    std::fprintf(stderr, "quex: %s\nTry 'quex --help'.\n", cl.error().c_str());
    return 2;
  }
  quex::ShellOptions options;
  options.executable = quex::own_executable(argv[0]);
  options.automation = cl.value().automation;
  switch (cl.value().mode) {
    case quex::CommandLine::Mode::help: std::fputs(quex::usage_text("quex").c_str(), stdout); return 0;
    case quex::CommandLine::Mode::version:
      std::printf("%s %s\n", quex::identity::kProductName, quex::identity::kVersion);
      return 0;
    case quex::CommandLine::Mode::export_file: return run_export(options, *cl.value().job);
    case quex::CommandLine::Mode::view: break;
  }
  quex::log_command_line(args, std::cerr);
  return run_viewer(options, std::move(cl).value().documents);
}
