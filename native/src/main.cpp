// Process entry: the command line is read before anything of the shell exists.
#include <cstdio>
#include <iostream>

#include "lib/export_job.hh"
#include "lib/pending_open.hh"
#include "lib/identity.hh"
#include "shell/launchers.hh"
#include "shell/shell.hh"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  quex::Result<quex::CommandLine> cl = quex::parse_command_line(args);
  if (!cl.ok()) {
    std::fprintf(stderr, "quex: %s\nTry 'quex --help'.\n", cl.error().c_str());
    return 2;
  }
  quex::ShellOptions options;
  options.executable = quex::own_executable(argv[0]);
  for (const std::string& a : args)
    if (a == "--automation") options.automation = true;
  switch (cl.value().mode) {
    case quex::CommandLine::Mode::help:
      std::fputs(quex::usage_text("quex").c_str(), stdout);
      return 0;
    case quex::CommandLine::Mode::version:
      std::printf("%s %s\n", quex::identity::kProductName, quex::identity::kVersion);
      return 0;
    case quex::CommandLine::Mode::export_file:
      options.export_job = cl.value().job;
      return quex::run_shell({}, options);
    case quex::CommandLine::Mode::view:
      break;
  }
  std::vector<std::string> paths = quex::collect_command_line(argc, argv, std::cerr);
  return quex::run_shell(std::move(paths), options);
}
