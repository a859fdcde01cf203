// The pending-open queue and the names the command line takes for documents.
#include <gtest/gtest.h>

#include <vector>

#include "json_text.hh"
#include "pending_open.hh"

namespace quex {
namespace {

// Checks which command-line arguments count as Markdown documents, and that queued paths are
// handed over once, as a JSON array. A suffix in either letter case is enough: the file need not
// exist, and the name may hold bytes that are not UTF-8.
TEST(MarkdownArgument, SuffixTable) {
  const std::pair<std::string, bool> cases[] = {
      {"README.MD", true},
      {"notes.Markdown", true},
      {"notes.mdown", true},
      {"old.MKD", true},
      {".md", true},
      {"md", false},
      {"--verbose", false},
      {"notes.md.txt", false},
      {"文档.MD", true},
      {"a.mkdn", false},
      {"x.m", false},
      {"", false},
      {"not-there/x.md", true},
      {"bad\xFF.md", true},
  };
  for (const auto& [arg, want] : cases) EXPECT_EQ(is_markdown_argument(arg), want) << arg;
}

TEST(PendingOpen, FirstTakeEmptiesTheQueue) {
  PendingOpen pending({"a.md", "a.md", "c.markdown"});
  // Order and duplicates survive the take; the second take gives an empty array rather than null.
  EXPECT_EQ(json_text(take_pending_open(pending)), R"(["a.md","a.md","c.markdown"])");
  EXPECT_EQ(json_text(take_pending_open(pending)), "[]");
}

TEST(PendingOpen, PathsThatAreNotUtf8ReachThePageEscaped) {
  PendingOpen pending({"caf\xE9.md"});
  const Json taken = take_pending_open(pending);
  EXPECT_EQ(json_text(taken), "[\"caf\xF4\x8F\xBF\xA9.md\"]");  // U+10FFE9 stands for the byte E9
  // U+10FFE9 turns back into the single byte E9, so the path still names the same file.
  EXPECT_EQ(path_from_page(taken[0].get<std::string>()), "caf\xE9.md");
}

}  // namespace
}  // namespace quex
