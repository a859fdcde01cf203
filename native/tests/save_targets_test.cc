// The only files the page may write.
#include "save_targets.hh"

#include <gtest/gtest.h>

namespace quex {
namespace {

TEST(SaveTargets, OnlyPathsTheDialogGaveAreWritable) {
  SaveTargets targets;
  const std::string refused = "permission denied: write_text_file may only write to a path chosen in the save dialog: ";
  EXPECT_EQ(targets.writable("/tmp/out.html", "write_text_file", "/tmp/out.html").error(), refused + "/tmp/out.html");
  targets.allow("/tmp/out.html");
  EXPECT_EQ(targets.writable("/tmp/out.html", "write_text_file", "/tmp/out.html").value(), "/tmp/out.html");
  // The exact path only: not another file of the folder, not the folder, not the same file by another spelling.
  for (const char* other : {"/tmp/out.htm", "/tmp/other.html", "/tmp", "/tmp/", "/tmp//out.html", "/tmp/./out.html"})
    EXPECT_FALSE(targets.writable(other, "write_text_file", other).ok()) << other;
}

}  // namespace
}  // namespace quex
