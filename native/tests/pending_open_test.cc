// Command-line collection and the pending-open queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include "json_text.hh"
#include "pending_open.hh"
#include "test_support.hh"

namespace quex {
namespace {

std::vector<std::string> collect(std::vector<std::string> args, std::string* log_out = nullptr) {
  args.insert(args.begin(), "/usr/bin/quex");
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  std::ostringstream log;
  auto selected = collect_command_line(static_cast<int>(argv.size()), argv.data(), log);
  if (log_out) *log_out = log.str();
  return selected;
}

TEST(CommandLine, SelectsMarkdownSuffixesAndLogsEveryArgument) {
  std::string log;
  auto selected = collect({"a.md", "b.txt", "C:\\docs\\c.MARKDOWN"}, &log);
  EXPECT_EQ(selected, (std::vector<std::string>{"a.md", "C:\\docs\\c.MARKDOWN"}));
  EXPECT_EQ(log,
            "[QUEX] CLI arg: a.md\n[QUEX] CLI arg: b.txt\n[QUEX] CLI arg: C:\\docs\\c.MARKDOWN\n");
}

TEST(CommandLine, ControlCharactersCannotSplitTheLogLine) {
  std::string log;
  auto selected = collect({"a\n[QUEX] CLI arg: forged.md", "tab\there\x01.md"}, &log);
  // The names themselves reach the page unchanged.
  EXPECT_EQ(selected, (std::vector<std::string>{"a\n[QUEX] CLI arg: forged.md", "tab\there\x01.md"}));
  EXPECT_EQ(log, "[QUEX] CLI arg: a\\n[QUEX] CLI arg: forged.md\n[QUEX] CLI arg: tab\\there\\x01.md\n");
}

TEST(CommandLine, SuffixTable) {
  const std::pair<std::string, bool> cases[] = {
      {"README.MD", true},      {"notes.Markdown", true}, {"notes.mdown", true},
      {"old.MKD", true},        {".md", true},            {"md", false},
      {"--verbose", false},     {"notes.md.txt", false},  {"文档.MD", true},
      {"a.mkdn", false},        {"x.m", false},           {"", false},
      {"not-there/x.md", true}, {"bad\xFF.md", true},
  };
  for (const auto& [arg, want] : cases) EXPECT_EQ(is_markdown_argument(arg), want) << arg;
}

TEST(CommandLine, KeepsArgumentsNamingAFolder) {
  testing::TempDir dir;
  dir.mkdir("book");
  dir.mkdir("odd.md");
  dir.write("notes.txt", "n");
  ASSERT_EQ(symlink(dir.at("book").c_str(), dir.at("link").c_str()), 0);
  const std::pair<std::string, bool> cases[] = {
      {dir.at("book"), true},      {dir.at("book/"), true},    {dir.at("link"), true},
      {dir.at("odd.md"), true},    {dir.at("notes.txt"), false}, {dir.at("none"), false},
      {dir.at("book/x.md"), true},  // a document need not exist yet: the page reports it
      {"", false},
  };
  for (const auto& [arg, kept] : cases) {
    SCOPED_TRACE(arg);
    EXPECT_EQ(collect({arg}), kept ? std::vector<std::string>{arg} : std::vector<std::string>{});
  }
}

TEST(CommandLine, NoArgumentsLeaveTheQueueEmpty) {
  std::string log;
  EXPECT_TRUE(collect({}, &log).empty());
  EXPECT_EQ(log, "");
}

TEST(PendingOpen, FirstTakeEmptiesTheQueue) {
  PendingOpen pending(collect({"a.md", "b.txt", "a.md", "c.markdown"}));
  EXPECT_EQ(json_text(take_pending_open(pending)), R"(["a.md","a.md","c.markdown"])");
  EXPECT_EQ(json_text(take_pending_open(pending)), "[]");
}

TEST(PendingOpen, PathsThatAreNotUtf8ReachThePageEscaped) {
  PendingOpen pending({"caf\xE9.md"});
  const Json taken = take_pending_open(pending);
  EXPECT_EQ(json_text(taken), "[\"caf\xF4\x8F\xBF\xA9.md\"]");  // U+10FFE9 stands for the byte E9
  EXPECT_EQ(path_from_page(taken[0].get<std::string>()), "caf\xE9.md");
}

}  // namespace
}  // namespace quex
