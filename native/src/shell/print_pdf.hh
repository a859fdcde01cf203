// PDF files from the web view's own print engine: vector text, the page's print rules, no dialog.
#pragma once

#include <functional>
#include <string>

#include "command_table.hh"
#include "pdf_finish.hh"
#include "shell.hh"

namespace quex {

/// What one PDF export asks for: where to write it, and what to add after printing.
struct PdfRequest {
  std::string path;
  PdfInfo info;
  std::vector<PdfMark> marks;
  std::string text;  // the document's visible text (UTF-8), for the file's text layer
};

/// Called once, on the main thread, with what was written or why nothing was.
using PdfDone = std::function<void(Result<PdfFinished>)>;

/// The page every print uses: A4, portrait, the exports' margins. The caller owns it.
GtkPageSetup* a4_page();

/// Prints the view's page (its print layout: A4, the page's print rules) to a temporary file,
/// then adds the outline, links and properties while writing `request.path`.
void print_view_to_pdf(Shell& shell, PdfRequest request, PdfDone done);

/// The page's `print_pdf`: prints where the save dialog pointed, with the outline, links and
/// properties; answers what it wrote.
void run_print_pdf(Shell& shell, const CallArgs& args, Respond respond);

}  // namespace quex
