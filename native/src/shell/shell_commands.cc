// One table of the shell's commands; each body lives beside its feature.
#include "shell_commands.hh"

#include "dialogs.hh"
#include "export_run.hh"
#include "folders.hh"
#include "print_dialog.hh"
#include "print_pdf.hh"
#include "write_files.hh"

namespace quex {
namespace {

// Maps each command name the page can call to its argument rules and the function that runs it.
// Lookup by name and listing both read the same constant table, so a new command needs just a row
// here and a body with the matching signature.
constexpr ArgRule kTitle{"title", ArgType::string, true};

// Without a window there is nothing to rename, and the call still answers null.
Result<Json> run_set_title(Shell& shell, const CallArgs& args) {
  if (shell.window) gtk_window_set_title(shell.window, args.text("title").c_str());
  return Json(nullptr);
}

// The true in a rule lets the argument be left out: run_print_pdf tests for "marks" before reading
// it, while set_title demands its title.
const ShellCommand kCommands[] = {
    {"dialog_open", {{"filters", ArgType::array, true, "a list of {name, extensions}"}, kTitle}, run_dialog_open},
    {"dialog_open_folder", {kTitle}, run_dialog_open_folder},
    {"dialog_save", {{"defaultPath", ArgType::string, true}, kTitle}, run_dialog_save},
    {"list_folder", {{"path"}}, run_list_folder},
    {"close_folder", {}, run_close_folder},
    {"write_text_file", {{"path"}, {"contents"}}, run_write_text_file},
    {"write_binary_file", {{"path"}, {"base64", ArgType::base64}}, run_write_binary_file},
    {"print_pdf",
     {{"path"},
      kTitle,
      {"author", ArgType::string, true},
      {"lang", ArgType::string, true},
      {"text", ArgType::string, true},
      {"marks", ArgType::array, true, "a list of {text, before, id, href, level, at}"}},
     run_print_pdf},
    {"print_document", {}, run_print_document},
    {"take_export_job", {}, run_take_export_job},
    {"finish_export_job", {{"error", ArgType::string, true}}, run_finish_export_job},
    {"set_title", {{"title"}}, run_set_title},
};

}  // namespace

std::span<const ShellCommand> shell_commands() { return kCommands; }

// The result points into the constant table, so it stays valid and must not be freed.
const ShellCommand* find_shell_command(std::string_view name) { return find_row(kCommands, name); }

}  // namespace quex
