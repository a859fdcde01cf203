// The window-state file: reading an entry, writing one while keeping the others.
#include <gtest/gtest.h>

#include "window_state.hh"

namespace quex {
namespace {

TEST(WindowStateFile, RoundTripKeepsOtherLabels) {
  const std::string old = R"({"other":{"width":1,"height":2,"x":3,"y":4}})";
  WindowState s;
  s.width = 1000;
  s.height = 700;
  // A negative position is valid input and has to survive both the writing and the reading.
  s.x = -20;
  s.y = 40;
  s.prev_x = 10;
  s.prev_y = 11;
  s.maximized = true;
  const std::string text = update_window_state(old, "main", s);
  // The whole text is compared, so key order counts: "other" stays first and gains no missing
  // fields, and "main" is appended. The last three values except maximized were not set above, so
  // they pin the WindowState defaults.
  EXPECT_EQ(text, R"({"other":{"width":1,"height":2,"x":3,"y":4},"main":{"width":1000,"height":700,)"
                  R"("x":-20,"y":40,"prev_x":10,"prev_y":11,"maximized":true,"visible":true,)"
                  R"("decorated":true,"fullscreen":false}})");
  const auto back = parse_window_state(text, "main");
  // ASSERT ends the test here on an empty result, which the lines below would otherwise
  // dereference.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 1000);
  EXPECT_EQ(back->x, -20);
  EXPECT_EQ(back->prev_y, 11);
  EXPECT_TRUE(back->maximized);
  EXPECT_FALSE(back->fullscreen);
}

TEST(WindowStateFile, UnusableFilesAreIgnored) {
  // The last two entries differ only in width, so a string and a zero there must each reject the
  // entry.
  const char* texts[] = {"",
                         "not json",
                         "[]",
                         R"({"main":5})",
                         R"({"other":{}})",
                         R"({"main":{"width":"wide","height":2,"x":0,"y":0}})",
                         R"({"main":{"width":0,"height":2,"x":0,"y":0}})"};
  for (const char* t : texts) EXPECT_FALSE(parse_window_state(t, "main")) << t;
  // A broken file is replaced by a fresh one on save.
  EXPECT_EQ(update_window_state("garbage", "main", WindowState{}).substr(0, 9), R"({"main":{)");
}

}  // namespace
}  // namespace quex
