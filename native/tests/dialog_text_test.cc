// The wording of the program's own dialogs: title, heading and detail from a page's message.
#include "dialog_text.hh"

#include <gtest/gtest.h>

namespace quex {
namespace {

// Checks how dialog_text splits a message: the first line becomes the heading and the rest the
// detail, while the title is a shortened heading followed by the program's name.
struct DialogCase {
  std::string message, title, heading, detail;
};

// The title stops before the first question mark, ASCII or full-width, and drops what follows it.
// With an empty first line it is the program's name alone.
TEST(DialogText, NamesTheActionAndTheProgram) {
  // Of these 80 letters the title keeps 60 and adds an ellipsis; the heading keeps them all.
  const std::string long_line(80, 'x');
  const DialogCase cases[] = {
      {"Open external link?\nTarget domain: example.com\nhttps://example.com/a", "Open external link — QUEX",
       "Open external link?", "Target domain: example.com\nhttps://example.com/a"},
      {"Open this folder as the folder of documents? Its documents may show images.\n/tmp/x",
       "Open this folder as the folder of documents — QUEX",
       "Open this folder as the folder of documents? Its documents may show images.", "/tmp/x"},
      {"外部リンクを開きますか？\nhttps://example.com", "外部リンクを開きますか — QUEX", "外部リンクを開きますか？",
       "https://example.com"},
      {"Link not opened\njavascript:alert(1)", "Link not opened — QUEX", "Link not opened", "javascript:alert(1)"},
      {"", "QUEX", "", ""},
      {"\nonly detail", "QUEX", "", "only detail"},
      {long_line, std::string(60, 'x') + "… — QUEX", long_line, ""},
  };
  for (const DialogCase& c : cases) {
    const DialogText text = dialog_text(c.message);
    EXPECT_EQ(text.title, c.title) << c.message;
    EXPECT_EQ(text.heading, c.heading) << c.message;
    EXPECT_EQ(text.detail, c.detail) << c.message;
  }
}

TEST(DialogText, CutsBetweenCharacters) {
  // The limit counts characters, not bytes: 58 + 1 + 1 makes 60, though é takes two bytes.
  const std::string title = dialog_text(std::string(70, 'a').replace(58, 1, "é")).title;
  // 58 letters, the accented one whole, one more letter, then the cut mark.
  EXPECT_EQ(title, std::string(58, 'a') + "éa… — QUEX");
}

}  // namespace
}  // namespace quex
