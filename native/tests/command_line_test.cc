// The command line: viewer, help, version, or one export checked before any window exists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.hh"
#include "test_support.hh"

namespace quex {
namespace {

using testing::ChangeDir;
using testing::TempDir;
using Mode = CommandLine::Mode;

// "{d}" stands for the temporary folder.
std::string expand(std::string s, const std::string& dir) {
  // Each round searches from the start again, so the loop ends only because dir itself does not
  // contain "{d}". The 3 is the length of that mark.
  for (size_t at; (at = s.find("{d}")) != std::string::npos;) s.replace(at, 3, dir);
  return s;
}

// A row with an error expects a refusal, and then its mode and job fields are not compared; such
// rows just carry Mode::view. Rows without one expect success, and the job fields count only for
// Mode::export_file.
struct Case {
  std::vector<std::string> args;
  Mode mode;
  std::string format = "", input = "", output = "";  // the job, for an export
  std::string error = "";                            // a part of the message, for a failure
};

// The folder is filled first, because the export rows are checked against real files: the input
// must exist and be a regular file, and the output is compared with it by identity, not by name.
TEST(ParseCommandLine, ModesJobsAndErrors) {
  TempDir dir;
  dir.write("notes.md", "# Notes");
  // This is a second file beside notes.md only where the file system tells upper from lower case.
  dir.write("Notes.MD", "# Notes");
  dir.mkdir("folder.md");
  dir.mkdir("out");
  dir.write("..md", "dots");
  dir.write(".md", "dot");
  dir.write("victim", "not the reader's choice");
  // A hard link needs an existing file, so notes.md has to be written before this. Both names then
  // lead to the same file, which comparing paths would not show.
  std::filesystem::create_hard_link(dir.at("notes.md"), dir.at("hard-link.pdf"));
  // A relative link target is resolved from the link's own folder, so this one leads to the
  // notes.md beside it.
  std::filesystem::create_symlink("notes.md", dir.at("link-to-input.pdf"));
  std::filesystem::create_symlink(dir.at("victim"), dir.at("link-elsewhere.pdf"));
  // The target is never created, so following this link finds no file; the name must still be
  // accepted as an output.
  std::filesystem::create_symlink(dir.at("nothing"), dir.at("dangling.pdf"));
  // Opening a pipe for writing waits until a reader comes, and none does here. The "pipe" row
  // therefore also shows that checking an output does not open it that way.
  ASSERT_EQ(mkfifo(dir.at("pipe").c_str(), 0600), 0);
  // Relative paths are taken from the current folder.
  ChangeDir cd(dir.path());
  // Arguments count from left to right: "-h" wins over a bad export after it, but "--bogus" fails
  // before "--help" is reached. Without -o, the output takes the input's name with a lower-case
  // ".md" replaced, so notes.md gives notes.pdf, while Notes.MD keeps its ending and gives
  // Notes.MD.docx. An output of "-" stays as it is and is not made absolute.
  const Case cases[] = {
      {{}, Mode::view},
      {{"a.md", "b.md"}, Mode::view},
      {{"--help"}, Mode::help},
      {{"-h", "--export", "bogus"}, Mode::help},
      {{"--version"}, Mode::version},
      {{"-V"}, Mode::version},
      // The viewer refuses what it does not know, as every mode does.
      {{"a.md", "--new-window"}, Mode::view, "", "", "", "unknown option --new-window"},
      {{"-x", "a.md"}, Mode::view, "", "", "", "unknown option -x"},
      {{"--bogus", "--help"}, Mode::view, "", "", "", "unknown option --bogus"},
      {{"--", "-x.md", "--help"}, Mode::view},
      {{"--automation", "a.md"}, Mode::view},
      {{"--export", "pdf", "{d}/notes.md"}, Mode::export_file, "pdf", "{d}/notes.md", "{d}/notes.pdf"},
      {{"--export", "docx", "{d}/Notes.MD"}, Mode::export_file, "docx", "{d}/Notes.MD", "{d}/Notes.MD.docx"},
      {{"--export=html", "notes.md"}, Mode::export_file, "html", "{d}/notes.md", "{d}/notes.html"},
      {{"--export", "pdf", "notes.md", "-o", "out/x.pdf"}, Mode::export_file, "pdf", "{d}/notes.md", "{d}/out/x.pdf"},
      {{"--output", "{d}/out/../out/y.pdf", "--export", "docx", "{d}/notes.md"},
       Mode::export_file,
       "docx",
       "{d}/notes.md",
       "{d}/out/y.pdf"},
      {{"--export", "pdf", "{d}/none.md"}, Mode::view, "", "", "", "no such file"},
      {{"--export", "pdf", "{d}/folder.md"}, Mode::view, "", "", "", "not a regular file"},
      {{"--export", "rtf", "{d}/notes.md"}, Mode::view, "", "", "", "unknown export format rtf"},
      {{"--export", "pdf", "{d}/notes.md", "{d}/Notes.MD"}, Mode::view, "", "", "", "exactly one input"},
      {{"--export", "pdf"}, Mode::view, "", "", "", "exactly one input"},
      {{"--export"}, Mode::view, "", "", "", "--export needs a value"},
      {{"--export", "pdf", "{d}/notes.md", "-o"}, Mode::view, "", "", "", "-o needs a value"},
      {{"{d}/notes.md", "-o", "x.pdf"}, Mode::view, "", "", "", "-o is only for --export"},
      {{"--export", "pdf", "{d}/notes.md", "--new-window"}, Mode::view, "", "", "", "unknown option --new-window"},
      {{"--export", "pdf", "{d}/notes.md", "-o", "{d}/missing/x.pdf"}, Mode::view, "", "", "", "no folder"},
      {{"--export", "pdf", "{d}/notes.md", "-o", "{d}/out"}, Mode::view, "", "", "", "it is a folder"},
      {{"--export", "pdf", "{d}/notes.md", "-o", ""}, Mode::view, "", "", "", "cannot write"},
      // The document itself is never an output, under any of its names.
      {{"--export", "html", "notes.md", "-o", "notes.md"}, Mode::view, "", "", "", "it is the input document"},
      {{"--export", "pdf", "notes.md", "-o", "{d}/hard-link.pdf"}, Mode::view, "", "", "", "it is the input document"},
      {{"--export", "pdf", "notes.md", "-o", "link-to-input.pdf"}, Mode::view, "", "", "", "it is the input document"},
      {{"--export", "docx", "link-to-input.pdf", "-o", "notes.md"}, Mode::view, "", "", "", "it is the input document"},
      // Links elsewhere are replaced when written, so they are fine as outputs.
      {{"--export", "pdf", "notes.md", "-o", "link-elsewhere.pdf"},
       Mode::export_file,
       "pdf",
       "{d}/notes.md",
       "{d}/link-elsewhere.pdf"},
      {{"--export", "pdf", "notes.md", "-o", "dangling.pdf"},
       Mode::export_file,
       "pdf",
       "{d}/notes.md",
       "{d}/dangling.pdf"},
      {{"--export", "html", "notes.md", "-o", "/dev/null"}, Mode::export_file, "html", "{d}/notes.md", "/dev/null"},
      {{"--export", "html", "notes.md", "-o", "pipe"}, Mode::export_file, "html", "{d}/notes.md", "{d}/pipe"},
      {{"--export", "html", "notes.md", "-o", "-"}, Mode::export_file, "html", "{d}/notes.md", "-"},
      // GNU forms of the output and of the end of options.
      {{"--export", "pdf", "notes.md", "--output=out/g.pdf"},
       Mode::export_file,
       "pdf",
       "{d}/notes.md",
       "{d}/out/g.pdf"},
      {{"--export", "pdf", "notes.md", "-oout/h.pdf"}, Mode::export_file, "pdf", "{d}/notes.md", "{d}/out/h.pdf"},
      {{"--export", "html", "notes.md", "-o-"}, Mode::export_file, "html", "{d}/notes.md", "-"},
      {{"--export=docx", "-o", "out/-i.docx", "--", "notes.md"},
       Mode::export_file,
       "docx",
       "{d}/notes.md",
       "{d}/out/-i.docx"},
      {{"--export", "pdf", "--", "-o", "x.pdf"}, Mode::view, "", "", "", "exactly one input"},
      {{"--export", "pdf", "notes.md", "--output="}, Mode::view, "", "", "", "its name is empty"},
      {{"--export=", "notes.md"}, Mode::view, "", "", "", "unknown export format"},
      {{"--export", "pdf", "notes.md", "--outputs", "x.pdf"}, Mode::view, "", "", "", "unknown option --outputs"},
      // A name that is only dots once ".md" is gone keeps the whole name.
      {{"--export", "html", "..md"}, Mode::export_file, "html", "{d}/..md", "{d}/..md.html"},
      {{"--export", "pdf", "{d}/.md"}, Mode::export_file, "pdf", "{d}/.md", "{d}/.md.pdf"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(expand(a, dir.path()));
    // The quotes make an empty argument visible in a failure report, as ''.
    std::string trace;
    for (const std::string& a : args) trace += "'" + a + "' ";
    SCOPED_TRACE(trace);
    const auto r = parse_command_line(args);
    if (!c.error.empty()) {
      ASSERT_FALSE(r.ok());
      // Only a part is compared, because the full message may hold the temporary folder's path,
      // which differs from run to run.
      EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
      // A failure has no value to look at, so the checks below are skipped.
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().mode, c.mode);
    // A job is present exactly in export mode. The ASSERT stops the test on a mismatch, before the
    // lines below could read a job that is not there.
    ASSERT_EQ(r.value().job.has_value(), c.mode == Mode::export_file);
    if (!r.value().job) continue;
    EXPECT_EQ(r.value().job->format, c.format);
    EXPECT_EQ(r.value().job->input, expand(c.input, dir.path()));
    // Paths come back absolute and tidied: "{d}/out/../out/y.pdf" is expected as "{d}/out/y.pdf".
    // Rows without the mark, such as "/dev/null", pass through expand unchanged.
    EXPECT_EQ(r.value().job->output, expand(c.output, dir.path()));
  }
}

// The viewer's documents: Markdown names (the file need not exist yet: the page reports it) and
// existing folders, in order and made absolute; anything else is left out.
TEST(ParseCommandLine, ViewerDocumentsInOrderWithDoubleDashEndingOptions) {
  TempDir dir;
  dir.mkdir("book");
  // A folder whose name looks like Markdown; it is kept as a document like any other folder.
  dir.mkdir("odd.md");
  // This file exists, but it is neither Markdown by name nor a folder, so it must be left out.
  dir.write("notes.txt", "n");
  // The link must come back under its own name, not as the folder it leads to.
  ASSERT_EQ(symlink(dir.at("book").c_str(), dir.at("link").c_str()), 0);
  ChangeDir cd(dir.path());
  using Args = std::vector<std::string>;
  // Left are the arguments, right the documents they give. Endings match in either case, so
  // b.MARKDOWN is kept. Only the first "--" ends the options; the second is taken as a name and
  // dropped, being neither Markdown nor a folder. "book/" loses its slash, and the repeated folder
  // stays in the list twice.
  const std::pair<Args, Args> cases[] = {
      {{}, {}},
      {{"a.md", "--automation", "b.MARKDOWN"}, {"{d}/a.md", "{d}/b.MARKDOWN"}},
      {{"a.md", "--", "-x.md", "--help", "--", "--y.mkd"}, {"{d}/a.md", "{d}/-x.md", "{d}/--y.mkd"}},
      {{"-", "dir", "notes.txt", "none", ""}, {}},
      {{"book", "book/", "link", "odd.md", "book/x.md"},
       {"{d}/book", "{d}/book", "{d}/link", "{d}/odd.md", "{d}/book/x.md"}},
      {{"./book/../a.md", "{d}/c.md"}, {"{d}/a.md", "{d}/c.md"}},
      // The names themselves reach the page unchanged.
      {{"a\n[QUEX] CLI arg: forged.md", "tab\there\x01.md"},
       {"{d}/a\n[QUEX] CLI arg: forged.md", "{d}/tab\there\x01.md"}},
  };
  for (const auto& [args, documents] : cases) {
    std::vector<std::string> want;
    for (const std::string& d : documents) want.push_back(expand(d, dir.path()));
    Args expanded;
    for (const std::string& a : args) expanded.push_back(expand(a, dir.path()));
    const auto r = parse_command_line(expanded);
    // Names that are left out are no error: the parse succeeds even when no document remains.
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value().mode, Mode::view);
    EXPECT_EQ(r.value().documents, want);
  }
  EXPECT_TRUE(parse_command_line({"--automation"}).value().automation);
  // After "--" the same word is a name, so it does not switch automation on.
  EXPECT_FALSE(parse_command_line({"--", "--automation"}).value().automation);
}

// The log takes the raw arguments, so b.txt appears although the viewer would leave it out. A
// newline is written as a backslash and an n, but a backslash already in the text is not doubled,
// as the C:\docs row shows; the log cannot be turned back into the exact arguments.
TEST(LogCommandLine, EveryArgumentOnALineOfItsOwn) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, ""},
      {{"a.md", "b.txt", "C:\\docs\\c.MARKDOWN"},
       "[QUEX] CLI arg: a.md\n[QUEX] CLI arg: b.txt\n[QUEX] CLI arg: C:\\docs\\c.MARKDOWN\n"},
      // Control characters cannot split a line, nor forge one.
      {{"a\n[QUEX] CLI arg: forged.md", "tab\there\x01.md"},
       "[QUEX] CLI arg: a\\n[QUEX] CLI arg: forged.md\n[QUEX] CLI arg: tab\\there\\x01.md\n"},
  };
  for (const auto& [args, want] : cases) {
    std::ostringstream log;
    log_command_line(args, log);
    EXPECT_EQ(log.str(), want);
  }
}

TEST(ParseCommandLine, OutputFolderWithoutWritePermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  TempDir dir;
  const std::string input = dir.write("notes.md", "# Notes");
  const std::string locked = dir.mkdir("locked");
  // Mode 0500 lets the owner list and enter the folder but not create files in it, so the refusal
  // must come at parsing, before any export work.
  ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
  const auto r = parse_command_line({"--export", "pdf", input, "-o", locked + "/x.pdf"});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("cannot write " + locked + "/x.pdf"), std::string::npos) << r.error();
  // A read-only file in a writable folder is not replaced either.
  const std::string kept = dir.write("kept.pdf", "old");
  // Putting a new file in its place would need write permission on the folder alone, which is
  // there. The refusal therefore depends on the permissions of the file itself.
  ASSERT_EQ(chmod(kept.c_str(), 0444), 0);
  const auto ro = parse_command_line({"--export", "pdf", input, "-o", kept});
  ASSERT_FALSE(ro.ok());
  EXPECT_NE(ro.error().find("cannot write " + kept), std::string::npos) << ro.error();
}

}  // namespace
}  // namespace quex
