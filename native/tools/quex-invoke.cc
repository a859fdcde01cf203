// quex-invoke COMMAND [JSON-ARGS]: runs one host command through the command table.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "../src/lib/commands.hh"
#include "../src/shell/url_opener.hh"
#include "json_text.hh"

namespace {

int usage() {
  std::cerr << "usage: quex-invoke COMMAND [JSON-ARGS]\n"
               "  e.g. quex-invoke read_markdown '{\"path\":\"README.md\"}'\n"
               "  watch_file keeps running and prints each file-changed payload as a line.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return usage();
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
  quex::HostContext host{pending, watch_gen,
                         [&out_mutex](const std::string& path) {
                           std::lock_guard lock(out_mutex);
                           std::cout << quex::json_text(path) << std::endl;
                         },
                         quex::open_url_with_system, quex::open_file_with_system,
                         // A window needs the program itself, which this tool is not.
                         [](const std::string&) -> std::optional<std::string> {
                           return "quex-invoke cannot open windows";
                         }};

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
