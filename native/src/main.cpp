// Process entry: the command line is collected before anything of the shell exists.
#include <cstring>
#include <iostream>

#include "lib/pending_open.hh"
#include "shell/shell.hh"

int main(int argc, char** argv) {
  std::vector<std::string> paths = quex::collect_command_line(argc, argv, std::cerr);
  quex::ShellOptions options;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  return quex::run_shell(std::move(paths), options);
}
