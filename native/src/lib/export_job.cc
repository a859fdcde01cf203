// Checks an export request before anything of the window exists, so errors come out at once.
#include "export_job.hh"

#include <unistd.h>

#include <filesystem>

#include "os_error.hh"
#include "output_file.hh"

namespace quex {
namespace {

namespace fs = std::filesystem;

const char* const kFormats[] = {"pdf", "html", "docx"};

// Exact and case-sensitive: "PDF" is refused.
bool known_format(const std::string& f) {
  for (const char* k : kFormats)
    if (f == k) return true;
  return false;
}

// The input's name without one trailing ".md", as the exports name their files; the whole name
// when that leaves nothing but dots (".md", "..md"), which would make a hidden or odd name.
std::string default_output(const std::string& input, const std::string& format) {
  fs::path p(input);
  const std::string name = p.filename().string();
  std::string stem = name;
  if (stem.ends_with(".md")) stem.resize(stem.size() - 3);
  if (stem.find_first_not_of('.') == std::string::npos) stem = name;
  return (p.parent_path() / (stem + "." + format)).string();
}

Result<bool> check_input(const std::string& input) {
  std::error_code ec;
  // status follows symbolic links, so a link to a regular file passes and a dangling one counts as
  // no such file.
  const fs::file_status st = fs::status(input, ec);
  if (ec || !fs::exists(st)) return Failure{"cannot read " + input + ": no such file"};
  if (!fs::is_regular_file(st)) return Failure{"cannot read " + input + ": not a regular file"};
  if (access(input.c_str(), R_OK) != 0) return Failure{"cannot read " + input + ": " + describe_os_error(errno)};
  return true;
}

// The output is checked where it will be written: a stream (a device, a pipe) must be writable
// itself; a replaced file needs a writable folder. The document itself is never an output.
Result<bool> check_output(const std::string& output, const std::string& input) {
  if (output.empty()) return Failure{"cannot write the output: its name is empty"};
  if (output == kStandardOutput) return true;
  std::error_code ec;
  if (fs::is_directory(output, ec)) return Failure{"cannot write " + output + ": it is a folder"};
  if (same_file(output, input)) return Failure{"cannot write " + output + ": it is the input document"};
  if (output_kind(output) == OutputKind::stream) {
    if (access(output.c_str(), W_OK) != 0) return Failure{"cannot write " + output + ": " + describe_os_error(errno)};
    return true;
  }
  fs::path dir = fs::path(output).parent_path();
  if (dir.empty()) dir = ".";
  if (!fs::is_directory(dir, ec)) return Failure{"cannot write " + output + ": no folder " + dir.string()};
  if (access(dir.c_str(), W_OK) != 0) return Failure{"cannot write " + output + ": " + describe_os_error(errno)};
  // A file the reader made read-only stays as it is, though the folder would let it be replaced.
  if (fs::is_regular_file(fs::symlink_status(output, ec)) && access(output.c_str(), W_OK) != 0)
    return Failure{"cannot write " + output + ": " + describe_os_error(errno)};
  return true;
}

}  // namespace

Result<ExportJob> make_export_job(const std::string& format, const std::vector<std::string>& inputs,
                                  const std::optional<std::string>& output) {
  if (!known_format(format)) return Failure{"unknown export format " + format + " (pdf, html or docx)"};
  if (inputs.size() != 1) return Failure{"--export needs exactly one input document"};
  const std::string& input = inputs[0];
  Result<bool> in = check_input(input);
  if (!in.ok()) return Failure{in.error()};
  ExportJob job{format, input, output ? *output : default_output(input, format)};
  Result<bool> out = check_output(job.output, job.input);
  if (!out.ok()) return Failure{out.error()};
  // The page reads and writes through the host with absolute paths.
  job.input = fs::absolute(job.input).lexically_normal().string();
  if (job.output != kStandardOutput) job.output = fs::absolute(job.output).lexically_normal().string();
  return job;
}

// The paths go through path_to_page because the commands that take a path from the page apply
// path_from_page to it.
Json export_job_json(const ExportJob& job) {
  return Json{{"format", job.format}, {"input", path_to_page(job.input)}, {"output", path_to_page(job.output)}};
}

}  // namespace quex
