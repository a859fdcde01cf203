// quex-invoke COMMAND [JSON-ARGS]: runs one host command through the command table.
// quex-invoke --list: the host's commands, one JSON line each; --error-kinds: its error kinds.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string_view>
#include <thread>

#include "../src/lib/commands.hh"
#include "../src/lib/error_kinds.hh"
#include "../src/shell/url_opener.hh"
#include "json_text.hh"
#ifdef QUEX_INVOKE_LISTS_SHELL
#include "../src/shell/shell_commands.hh"
#endif

namespace {

int usage() {
  std::cerr
      << "usage: quex-invoke COMMAND [JSON-ARGS]\n"
         "       quex-invoke --list | --error-kinds\n"
         "  e.g. quex-invoke read_markdown '{\"path\":\"README.md\"}'\n"
         "  watch_file keeps running and prints each file-changed payload as a line.\n"
         "  --list prints every command the page may call as a JSON line:\n"
         "  {\"command\", \"args\": [{\"name\", \"type\", \"optional\"}], \"answer\": \"sync\"|\"async\", \"needs\"}.\n";
  return 2;
}

// "needs" says what runs the command: "core" here too, "window" only in the program.
template <class Rows>
void print_rows(const Rows& rows, std::string_view needs) {
  for (const auto& row : rows) {
    quex::Json line = quex::describe_row(row);
    line["needs"] = needs;
    std::cout << quex::json_text(line) << '\n';
  }
}

int list_commands() {
  print_rows(quex::core_commands(), "core");
#ifdef QUEX_INVOKE_LISTS_SHELL
  print_rows(quex::shell_commands(), "window");
#endif
  std::cout.flush();
  return 0;
}

int list_error_kinds() {
  for (const quex::ErrorKind& kind : quex::kErrorKinds) {
    const char* reader = kind.reader == quex::ErrorReader::reader    ? "reader"
                         : kind.reader == quex::ErrorReader::unshown ? "unshown"
                                                                     : "developer";
    std::cout << quex::json_text(quex::Json{{"kind", kind.name}, {"prefix", kind.prefix}, {"reader", reader}}) << '\n';
  }
  std::cout.flush();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return usage();
  if (std::string_view(argv[1]) == "--list") return argc == 2 ? list_commands() : usage();
  if (std::string_view(argv[1]) == "--error-kinds") return argc == 2 ? list_error_kinds() : usage();
  quex::Json args = quex::Json::object();
  if (argc == 3) {
    try {
      args = quex::Json::parse(argv[2]);
    } catch (const quex::Json::parse_error& e) {
      std::cerr << "invalid JSON arguments: " << e.what() << '\n';
      return 2;
    }
  }

  static quex::PendingOpen pending;
  static quex::WatchGen watch_gen;
  std::mutex out_mutex;
  quex::HostContext host{
      pending, watch_gen,
      [&out_mutex](const std::string& path) {
        std::lock_guard lock(out_mutex);
        std::cout << quex::json_text(path) << std::endl;
      },
      quex::open_url_with_system, quex::open_file_with_system,
      // A window needs the program itself, which this tool is not.
      [](const std::string&) -> std::optional<std::string> { return "quex-invoke cannot open windows"; }};

  const std::string command = argv[1];
  quex::Result<quex::Json> result = quex::invoke_command(host, command, args);
  if (!result.ok()) {
    std::cerr << result.error() << '\n';
    return 1;
  }
  std::cout << quex::json_text(result.value()) << std::endl;
  if (command == "watch_file") {
    // The watcher thread does the work; this process lives until it is ended.
    for (;;) pause();
  }
  return 0;
}
