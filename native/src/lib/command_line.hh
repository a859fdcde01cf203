// The program's command line, read once into one value: the documents to open, an export, flags.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "export_job.hh"
#include "result.hh"

namespace quex {

/// What the command line asks for.
struct CommandLine {
  enum class Mode { view, export_file, help, version } mode = Mode::view;
  std::optional<ExportJob> job;
  /// The viewer's documents: the Markdown files and existing folders among the arguments that
  /// are not options (after "--", all of them), in order, made absolute.
  std::vector<std::string> documents;
  /// Started by the test driver (`--automation`).
  bool automation = false;
};

/// The usage text `--help` prints.
std::string usage_text(const std::string& program);

/// Reads the program's own options, GNU style ("--output=F", "-oF", "--" ending the options).
/// An unknown option is an error in every mode. Without `--export` it is the viewer, with the
/// other arguments as its operands. An export names a format and an input and
/// may name the output with `-o` ("-" for standard output); make_export_job checks them.
/// Fails with a message for an unknown option or a value missing.
Result<CommandLine> parse_command_line(const std::vector<std::string>& args);

/// Logs every argument ("[QUEX] CLI arg: …" lines on `log`), control characters escaped.
void log_command_line(const std::vector<std::string>& args, std::ostream& log);

}  // namespace quex
