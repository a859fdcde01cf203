// Host command benchmarks: each command against a plain read of the same file. Prints figures;
// asserts nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../src/shell/folder_watch.hh"
#include "base64.hh"
#include "commands.hh"
#include "folder_tree.hh"
#include "json_text.hh"

extern char** environ;

namespace {
namespace fs = std::filesystem;

// The static initializer makes the folder on the first call, and later calls return the same path.
// The process id in the name keeps two runs at the same time apart.
fs::path bench_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("quex-bench-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Markdown-like UTF-8 text with some Chinese, `bytes` long.
std::string utf8_text(size_t bytes) {
  const std::string para =
      "## Section\n\nSome *prose* with `code`, a [link](https://example.com) and 中文字符。\n"
      "- item one\n- item two\n\n```cpp\nint main() { return 0; }\n```\n\n";
  std::string out;
  // The loop overshoots by less than one paragraph, so this reserve covers the longest the text
  // gets and spares reallocation.
  out.reserve(bytes + para.size());
  while (out.size() < bytes) out += para;
  out.resize(bytes);
  while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
  return out;
}

// The same kind of text in GB18030 (Chinese as two-byte pairs), `bytes` long.
std::string gb18030_text(size_t bytes) {
  const std::string para = "## \xD5\xC2\xBD\xDA\n\n\xD6\xD0\xCE\xC4 text \xD6\xD0\xCE\xC4.\n\n";
  std::string out;
  while (out.size() < bytes) out += para;
  out.resize(bytes & ~size_t{1});
  return out;
}

// Writes the file only if the name is new in bench_dir: a second call with other bytes leaves the
// first content in place. The temporary stream is closed at the end of its statement, so the file
// is complete when the path is returned.
std::string make_file(const std::string& name, const std::string& bytes) {
  const fs::path p = bench_dir() / name;
  if (!fs::exists(p)) std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

// Takes the size from the end position, then reads the file in one fread. The result is cut to
// what fread delivered; a file that cannot be opened gives an empty string.
std::string plain_read(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  std::fseek(f, 0, SEEK_END);
  out.resize(static_cast<size_t>(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  out.resize(std::fread(out.data(), 1, out.size(), f));
  std::fclose(f);
  return out;
}

// The statics are built on the first call and shared by each later one, so the loop in run_command
// pays for them once. The callbacks are stubs: one does nothing, the other returns an empty
// optional.
quex::HostContext& host() {
  static quex::PendingOpen pending;
  static quex::WatchGen gen;
  static quex::HostContext h{
      pending, gen,    [](const std::string&) {}, [](const std::string&) { return std::optional<std::string>(); },
      nullptr, nullptr};
  return h;
}

// Everything the host does for the page: read, decode, build the record, write the JSON reply.
void run_command(benchmark::State& state, const char* name, const quex::Json& args) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto r = quex::invoke_command(host(), name, args);
    if (!r.ok()) {
      state.SkipWithError(r.error().c_str());
      return;
    }
    std::string reply = quex::json_text(r.value());
    bytes = reply.size();
    // Keeps the compiler from dropping the reply as unused, which could take work out of the
    // measurement.
    benchmark::DoNotOptimize(reply.data());
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}

void plain(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    std::string s = plain_read(path);
    benchmark::DoNotOptimize(s.data());
  }
}

// Registers the baseline and the command as plain_read/LABEL and COMMAND/LABEL, the keys
// print_ratios looks up. The benchmarks run after this function has returned, so the lambdas
// capture by value; command is captured as a bare pointer and must outlive the run, as the
// literals in main do. Sizes above 10 MiB get 5 iterations, others 50: the 1 MiB texts run 50
// times, the 50 MiB ones 5.
void register_pair(const std::string& label, const std::string& path, size_t size, const char* command,
                   const quex::Json& args) {
  benchmark::RegisterBenchmark(("plain_read/" + label).c_str(), [path](benchmark::State& s) { plain(s, path); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(size > (10u << 20) ? 5 : 50);
  benchmark::RegisterBenchmark((std::string(command) + "/" + label).c_str(),
                               [command, args](benchmark::State& s) { run_command(s, command, args); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(size > (10u << 20) ? 5 : 50);
}

// Remembers each run's time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // function_name leaves out the suffixes the library adds for iterations and real time, so it
    // matches the registered name. The time is per iteration in milliseconds, the unit set in
    // register_pair.
    for (const auto& r : runs) ms_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void print_ratios(const std::map<std::string, size_t>& sizes) {
    std::printf("\n%-34s %12s %12s %8s\n", "file", "plain MB/s", "command MB/s", "ratio");
    for (const auto& [label, command] : pairs_) {
      const auto p = ms_.find("plain_read/" + label);
      const auto c = ms_.find(command + "/" + label);
      // A time is missing when a benchmark filter left out one half of the pair.
      if (p == ms_.end() || c == ms_.end()) continue;
      // A 1 MiB file counts as 1.05 MB; read in 2 ms that is 524 MB/s. The ratio is command time
      // over plain time, so 6 ms against 2 ms prints 3.00x. sizes.at throws for an unknown label,
      // so main must enter a size for each pair it adds.
      const double mb = static_cast<double>(sizes.at(label)) / 1e6;
      std::printf("%-34s %12.0f %12.0f %7.2fx\n", (command + " " + label).c_str(), mb / (p->second / 1e3),
                  mb / (c->second / 1e3), c->second / p->second);
    }
  }
  void add_pair(const std::string& label, const std::string& command) { pairs_.emplace_back(label, command); }

 private:
  std::map<std::string, double> ms_;
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// Runs quex-invoke once on a file and reports wall time and peak resident memory.
void invoke_once(const std::string& invoke, const std::string& path, size_t size) {
  const std::string args = quex::json_text(quex::Json{{"path", path}});
  const char* argv[] = {invoke.c_str(), "read_markdown", args.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sends the child's standard output to /dev/null, so whatever it prints stays out of the
  // figures.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, invoke.c_str(), &actions, nullptr, const_cast<char**>(argv), environ)) {
    std::printf("cannot start %s\n", invoke.c_str());
    return;
  }
  int status;
  struct rusage usage {};
  // wait4 returns the usage of this one child. On Linux ru_maxrss is in KiB: 307200 prints as 300
  // MB, and against a file of 100,000,000 bytes as 3.1x. A child ended by a signal shows as exit
  // -1.
  wait4(pid, &status, 0, &usage);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  std::printf("\nquex-invoke read_markdown on %.0f MB: %.2f s wall, peak RSS %.0f MB (%.1fx the file), exit %d\n",
              static_cast<double>(size) / 1e6, secs, static_cast<double>(usage.ru_maxrss) / 1024.0,
              static_cast<double>(usage.ru_maxrss) * 1024.0 / static_cast<double>(size),
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Watches the listed folders as the shell does: the whole installation, the longest single
// turn of the main loop it took (what the window waits for), and a relisting of the same root.
void watch_folders_once(const fs::path& root) {
  auto r = quex::list_markdown_tree(root.string());
  if (!r.ok()) return;
  const std::vector<std::string>& folders = r.value().folders_read;
  quex::FolderWatch watch([](const std::string&) {});
  using Clock = std::chrono::steady_clock;
  const auto ms_since = [](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  };
  const auto start = Clock::now();
  watch.watch(root.string(), folders);
  double longest = 0;
  // The installation goes on in turns of the main loop after watch returns, so the loop is run
  // here until it is done. FALSE makes a turn return at once when nothing is due, so it measures
  // work and not waiting.
  while (watch.installing()) {
    const auto turn = Clock::now();
    g_main_context_iteration(nullptr, FALSE);
    longest = std::max(longest, ms_since(turn));
  }
  const double total = ms_since(start);
  const size_t installed = watch.monitors();
  const auto again = Clock::now();
  // Only the call itself is timed here, with no turn of the loop after it.
  watch.watch(root.string(), folders);
  const double relist = ms_since(again);
  std::printf(
      "FolderWatch, %zu folders: %zu monitors in %.1f ms, longest turn of the loop %.1f ms, "
      "same root again %.1f ms\n",
      folders.size(), installed, total, longest, relist);
}

// Lists a folder of 20,000 documents in 2,000 folders a few times and prints the median, then
// the same with the JSON reply the page would get.
void list_folder_once() {
  const fs::path root = bench_dir() / "tree";
  for (int f = 0; f < 2000; ++f) {
    const fs::path folder = root / ("part" + std::to_string(f));
    fs::create_directories(folder);
    for (int d = 0; d < 10; ++d) std::ofstream(folder / ("doc" + std::to_string(d) + ".md")) << "# doc\n";
  }
  // Sorts seven times and takes index 7 / 2 = 3, the fourth, so one slow run, such as a first one
  // with a cold cache, hardly moves the figure.
  const auto median_ms = [&](bool json) {
    std::vector<double> ms;
    size_t listed = 0;
    for (int run = 0; run < 7; ++run) {
      const auto start = std::chrono::steady_clock::now();
      auto r = quex::list_markdown_tree(root.string());
      if (!r.ok()) {
        std::printf("cannot list %s: %s\n", root.c_str(), r.error().c_str());
        return 0.0;
      }
      if (json) listed = quex::json_text(quex::to_json(r.value())).size();
      else listed = r.value().root.children.size();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      benchmark::DoNotOptimize(listed);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  };
  const double list = median_ms(false);
  const double with_json = median_ms(true);
  std::printf(
      "\nlist_markdown_tree, 20000 documents in 2000 folders: %.1f ms (median of 7), "
      "with the JSON reply %.1f ms\n",
      list, with_json);
  watch_folders_once(root);
  fs::remove_all(root);
}

}  // namespace

// The order matters: Initialize takes the benchmark flags out of argv, files and benchmarks are
// set up before the run, the ratios need the times the run left in the reporter, and bench_dir
// goes last because the steps before it use its files.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  std::map<std::string, size_t> sizes;
  const struct {
    const char* label;
    size_t size;
    bool gb;
  } docs[] = {{"utf8-1MB", 1u << 20, false},
              {"utf8-50MB", 50u << 20, false},
              {"gb18030-1MB", 1u << 20, true},
              {"gb18030-50MB", 50u << 20, true}};
  for (const auto& d : docs) {
    const std::string path = make_file(std::string(d.label) + ".md", d.gb ? gb18030_text(d.size) : utf8_text(d.size));
    sizes[d.label] = d.size;
    register_pair(d.label, path, d.size, "read_markdown", quex::Json{{"path", path}});
    reporter.add_pair(d.label, "read_markdown");
  }
  // A 5 MB image of random bytes next to a document.
  std::string image(5u << 20, '\0');
  // The fixed seed gives the same bytes in each run. Unsigned overflow wraps, as the generator
  // needs, and the shift by 16 avoids the lowest bits, which repeat soon in a generator of this
  // kind.
  unsigned x = 12345;
  for (char& c : image) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  const std::string png = make_file("img-5MB.png", image);
  const std::string md = make_file("doc.md", "# doc\n");
  sizes["img-5MB"] = image.size();
  register_pair("img-5MB", png, image.size(), "read_asset", quex::Json{{"mdPath", md}, {"relPath", "img-5MB.png"}});
  reporter.add_pair("img-5MB", "read_asset");
  // A drawing of 20,000 paths holding that image as a photo, as editors write one: every
  // element scanned, the embedded image decoded for its size.
  std::string drawing = "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='600'>";
  for (int i = 0; i < 20000; ++i)
    drawing +=
        "<path d='M" + std::to_string(i % 800) + " 10 l 40 " + std::to_string(i % 97) + " h -20 z' fill='#3a6'/>";
  drawing += "<image width='800' height='600' href='data:image/png;base64,";
  // The length 16 keeps the zero bytes, at which a plain C string would end. After the PNG
  // signature they start an IHDR chunk with width 0x0fa0 = 4000 and height 0x0bb8 = 3000; the
  // random bytes follow.
  quex::append_base64(drawing, "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\x0dIHDR\0\0\x0f\xa0\0\0\x0b\xb8", 16) + image);
  drawing += "'/></svg>";
  const std::string svg = make_file("drawing.svg", drawing);
  sizes["svg-8MB"] = drawing.size();
  register_pair("svg-8MB", svg, drawing.size(), "read_asset", quex::Json{{"mdPath", md}, {"relPath", "drawing.svg"}});
  reporter.add_pair("svg-8MB", "read_asset");

  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios(sizes);

  // posix_spawn does not search PATH, so quex-invoke is named by path, beside this program.
  const fs::path invoke = fs::path(argv[0]).parent_path() / "quex-invoke";
  const size_t big = 100u * 1000 * 1000;
  invoke_once(invoke.string(), make_file("utf8-100MB.md", utf8_text(big)), big);
  list_folder_once();
  benchmark::Shutdown();
  fs::remove_all(bench_dir());
  return 0;
}
