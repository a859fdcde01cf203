// Exports from the command line: `quex --export pdf|html|docx INPUT.md [-o OUTPUT]`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json_text.hh"
#include "result.hh"
#include "text.hh"

namespace quex {

/// One export to make without a window.
struct ExportJob {
  std::string format;  // "pdf", "html" or "docx"
  std::string input;   // the document, as given
  std::string output;  // where the file is written ("-": standard output)
};

/// What the command line asks for.
struct CommandLine {
  enum class Mode { view, export_file, help, version } mode = Mode::view;
  std::optional<ExportJob> job;
  /// The viewer's arguments that are not options, in order (after "--", all of them).
  std::vector<std::string> operands;
  /// Started by the test driver (`--automation`).
  bool automation = false;
};

/// The usage text `--help` prints.
std::string usage_text(const std::string& program);

/// Reads the program's own options, GNU style ("--output=F", "-oF", "--" ending the options).
/// An unknown option is an error in every mode. Without `--export` it is the viewer, with the
/// other arguments as its operands. An export names a format and an input and
/// may name the output with `-o` ("-" for standard output); the output defaults to the input's
/// folder and base name with the format's extension (the whole name when the base name would be
/// only dots). Fails with a message for an unknown option or format, a missing or unreadable
/// input, an output that is the input itself (links followed), or one that cannot be written.
Result<CommandLine> parse_command_line(const std::vector<std::string>& args);

/// The export job as the page receives it.
Json export_job_json(const ExportJob& job);

}  // namespace quex
