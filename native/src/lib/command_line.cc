// The one reader of the program's arguments.
#include "command_line.hh"

#include <glib.h>
#include <sys/stat.h>

#include "pending_open.hh"
#include "text.hh"

namespace quex {

std::string usage_text(const std::string& program) {
  return "Usage: " + program +
         " [OPTION...] [FILE.md | FOLDER]...\n"
         "       " +
         program +
         " --export pdf|html|docx INPUT.md [-o OUTPUT]\n"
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

// `quex DIR` opens the folder; the page asks path_kind and lists it.
bool names_folder(const std::string& arg) {
  struct stat st {};
  return !arg.empty() && stat(arg.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Markdown paths and the existing folders among the operands, in order, absolute from here
// on: the page keeps these paths (its recent list among them).
std::vector<std::string> select_documents(const std::vector<std::string>& operands) {
  std::vector<std::string> selected;
  for (const std::string& arg : operands) {
    if (!is_markdown_argument(arg) && !names_folder(arg)) continue;
    g_autofree char* absolute = g_canonicalize_filename(arg.c_str(), nullptr);
    selected.emplace_back(absolute);
  }
  return selected;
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
    cl.documents = select_documents(raw.value().operands);
    return cl;
  }
  Result<ExportJob> job = make_export_job(*raw.value().format, raw.value().operands, raw.value().output);
  if (!job.ok()) return Failure{job.error()};
  cl.mode = CommandLine::Mode::export_file;
  cl.job = std::move(job).value();
  return cl;
}

void log_command_line(const std::vector<std::string>& args, std::ostream& log) {
  for (const std::string& arg : args) log << "[QUEX] CLI arg: " << log_text(arg) << '\n';
  log.flush();
}

}  // namespace quex
