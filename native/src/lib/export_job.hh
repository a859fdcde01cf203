// One export from the command line (`quex --export pdf|html|docx INPUT.md [-o OUTPUT]`), checked.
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

/// The export of `inputs` (exactly one) as `format`, written to `output` or, without one, to the
/// input's folder and base name with the format's extension (the whole name when the base name
/// would be only dots). Fails with a message for an unknown format, a missing or unreadable
/// input, an output that is the input itself (links followed), or one that cannot be written.
Result<ExportJob> make_export_job(const std::string& format, const std::vector<std::string>& inputs,
                                  const std::optional<std::string>& output);

/// The export job as the page receives it.
Json export_job_json(const ExportJob& job);

}  // namespace quex
