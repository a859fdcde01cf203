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

std::string usage_text(const std::string& program) {
  return "Usage: " + program + " [OPTION...] [FILE.md | FOLDER]...\n"
         "       " + program + " --export pdf|html|docx INPUT.md [-o OUTPUT]\n"
         "\n"
         "Shows Markdown documents rendered, each file in its own window; a FOLDER opens as a\n"
         "book with its documents listed beside the text. With --export, writes one document\n"
         "as a file without showing a window.\n"
         "\n"
         "  --export FORMAT     write INPUT.md as a PDF, HTML or Word file and print its path\n"
         "  -o, --output=FILE   the file to write (default: beside INPUT, named after it);\n"
         "                      '-' writes the file to standard output and prints nothing else\n"
         "  -h, --help          show this help\n"
         "  -V, --version       show the version\n"
         "  --                  end of options: what follows is a file name\n"
         "\n"
         "Exit status: 0 done; 1 the export failed or no window could open; 2 a wrong command line,\n"
         "or an export with no display and no Xvfb.\n";
}

namespace {

// The options and operands as given, before anything is checked against the file system.
struct RawCommandLine {
  CommandLine::Mode mode = CommandLine::Mode::view;
  std::optional<std::string> format, output;
  std::vector<std::string> operands;
  bool automation = false;
};

// Reads one argument at `i` (moving past a separate value), GNU style: "--name=value",
// "--name value", "-oVALUE", "-o VALUE". False when the argument is not an option.
Result<bool> read_option(const std::vector<std::string>& args, size_t& i, RawCommandLine& raw) {
  const std::string& a = args[i];
  auto value = [&](std::string_view name, std::string_view attached) -> Result<std::string> {
    if (a.starts_with(attached) && (a.size() > attached.size() || attached.ends_with('=')))
      return a.substr(attached.size());
    if (a != name) return Failure{"unknown option " + a};
    if (i + 1 >= args.size()) return Failure{std::string(name) + " needs a value"};
    return args[++i];
  };
  if (a == "-h" || a == "--help") {
    raw.mode = CommandLine::Mode::help;
  } else if (a == "-V" || a == "--version") {
    raw.mode = CommandLine::Mode::version;
  } else if (a == "--export" || a.starts_with("--export=")) {
    Result<std::string> v = value("--export", "--export=");
    if (!v.ok()) return Failure{v.error()};
    raw.format = v.value();
  } else if (a == "--output" || a.starts_with("--output=")) {
    Result<std::string> v = value("--output", "--output=");
    if (!v.ok()) return Failure{v.error()};
    raw.output = v.value();
  } else if (a.starts_with("-o")) {
    Result<std::string> v = value("-o", "-o");
    if (!v.ok()) return Failure{v.error()};
    raw.output = v.value();
  } else if (a == "--automation") {
    // The test driver's switch, handled by the shell.
    raw.automation = true;
  } else if (a.size() > 1 && a[0] == '-') {
    return Failure{"unknown option " + a};
  } else {
    return false;
  }
  return true;
}

Result<RawCommandLine> read_arguments(const std::vector<std::string>& args) {
  RawCommandLine raw;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      raw.operands.insert(raw.operands.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    Result<bool> option = read_option(args, i, raw);
    if (!option.ok()) return Failure{option.error()};
    // Help and version answer at once, whatever else the line holds.
    if (raw.mode != CommandLine::Mode::view) return raw;
    if (!option.value()) raw.operands.push_back(args[i]);
  }
  return raw;
}

Result<ExportJob> export_job(const RawCommandLine& raw) {
  if (!known_format(*raw.format)) return Failure{"unknown export format " + *raw.format + " (pdf, html or docx)"};
  if (raw.operands.size() != 1) return Failure{"--export needs exactly one input document"};
  const std::string& input = raw.operands[0];
  Result<bool> in = check_input(input);
  if (!in.ok()) return Failure{in.error()};
  ExportJob job{*raw.format, input, raw.output ? *raw.output : default_output(input, *raw.format)};
  Result<bool> out = check_output(job.output, job.input);
  if (!out.ok()) return Failure{out.error()};
  // The page reads and writes through the host with absolute paths.
  job.input = fs::absolute(job.input).lexically_normal().string();
  if (job.output != kStandardOutput) job.output = fs::absolute(job.output).lexically_normal().string();
  return job;
}

}  // namespace

Result<CommandLine> parse_command_line(const std::vector<std::string>& args) {
  Result<RawCommandLine> raw = read_arguments(args);
  if (!raw.ok()) return Failure{raw.error()};
  CommandLine cl;
  cl.mode = raw.value().mode;
  cl.automation = raw.value().automation;
  if (cl.mode != CommandLine::Mode::view) return cl;
  if (!raw.value().format) {
    if (raw.value().output) return Failure{"-o is only for --export"};
    cl.operands = raw.value().operands;
    return cl;
  }
  Result<ExportJob> job = export_job(raw.value());
  if (!job.ok()) return Failure{job.error()};
  cl.mode = CommandLine::Mode::export_file;
  cl.job = std::move(job).value();
  return cl;
}

Json export_job_json(const ExportJob& job) {
  return Json{{"format", job.format}, {"input", path_to_page(job.input)}, {"output", path_to_page(job.output)}};
}

}  // namespace quex
