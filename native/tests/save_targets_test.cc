// The only files the page may write.
#include "save_targets.hh"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.hh"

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

// A save dialog may be given the document itself, or another name for it: never written.
TEST(SaveTargets, NeverADocumentTheViewerHasRead) {
  testing::TempDir dir;
  const std::string doc = dir.write("notes.md", "# Notes");
  const std::string hard = dir.at("hard.html");
  const std::string soft = dir.at("soft.pdf");
  ASSERT_EQ(link(doc.c_str(), hard.c_str()), 0);
  ASSERT_EQ(symlink(doc.c_str(), soft.c_str()), 0);
  const std::string fresh = dir.at("notes.html");
  SaveTargets targets;
  for (const std::string& p : {doc, hard, soft, fresh}) targets.allow(p);
  for (const std::string& p : {doc, hard, soft}) EXPECT_TRUE(targets.writable(p, "print_pdf", p).ok()) << p;
  targets.protect(doc);
  for (const std::string& p : {doc, hard, soft})
    EXPECT_EQ(targets.writable(p, "print_pdf", p).error(),
              "permission denied: print_pdf never writes over a document the viewer has read: " + p);
  EXPECT_EQ(targets.writable(fresh, "print_pdf", fresh).value(), fresh);
}

}  // namespace
}  // namespace quex
