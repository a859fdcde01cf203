// WebKit prints to a temporary PDF; a worker thread finishes it into the chosen file.
#include "print_pdf.hh"

#include <glib/gstdio.h>
#include <unistd.h>

#include <unicode/unistr.h>

#include <memory>
#include <thread>

#include "error_kinds.hh"
#include "ui_thread.hh"

namespace quex {
namespace {

// A4 with the margin a printed page needs on every side (the page numbers sit in the bottom
// one); the print stylesheet's @page rule says the same.
constexpr double kMarginMm = 15;

// Shared by the signal holder, the worker thread and the closure that brings the result back, so
// the job lives until the last of them lets go. The answer is given on the main thread in every
// path, so the flag needs no lock.
struct PrintJob {
  PdfRequest request;
  PdfDone done;
  std::string printed;  // the temporary file WebKit writes
  bool answered = false;
  // Taken when the job is built, so the logged print time also covers making the temporary file.
  // Microseconds: a difference of 2,500,000 is logged as 2500 ms.
  gint64 started = g_get_monotonic_time();

  // The first answer wins. The flag is set before the callback runs, so a later or nested call
  // does nothing.
  void answer(Result<PdfFinished> result) {
    if (answered) return;
    answered = true;
    done(std::move(result));
  }
};

void remove_printed(const std::string& path) {
  if (!path.empty()) g_unlink(path.c_str());
}

std::u32string utf32(const std::string& utf8) {
  std::u32string out;
  const icu::UnicodeString s = icu::UnicodeString::fromUTF8(utf8);
  // Steps by whole code points, not UTF-16 units: U+1F600 takes two units, so i goes from 0 to 2
  // and one char32_t is pushed. Stepping by one would push its second half as well.
  for (int32_t i = 0; i < s.length(); i += U16_LENGTH(s.char32At(i)))
    out.push_back(static_cast<char32_t>(s.char32At(i)));
  return out;
}

// poppler and qpdf read and write whole files: off the main thread, answered back on it.
void finish_in_background(std::shared_ptr<PrintJob> job) {
  const gint64 printed_at = g_get_monotonic_time();
  // The detached thread outlives this call, so it holds its own reference to the job.
  std::thread([job, printed_at] {
    Result<PdfFinished> result =
        finish_pdf(job->printed, job->request.path, job->request.info, job->request.marks, utf32(job->request.text));
    // Runs whether finishing worked or not, and before the answer is posted.
    remove_printed(job->printed);
    // Timings for benchmarks and for anyone wondering where an export's time goes.
    g_printerr("[QUEX] PDF printed in %lld ms, finished in %lld ms\n",
               static_cast<long long>((printed_at - job->started) / 1000),
               static_cast<long long>((g_get_monotonic_time() - printed_at) / 1000));
    run_on_ui_thread([job, result = std::move(result)]() mutable { job->answer(std::move(result)); });
  }).detach();
}

// Leaves the holder and the operation alone, because "finished" still follows and reads both.
void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* job = static_cast<std::shared_ptr<PrintJob>*>(data);
  (*job)->answer(Failure{error_kind("printing_failed").with(error ? error->message : "unknown error")});
  remove_printed((*job)->printed);
}

void on_print_finished(WebKitPrintOperation* operation, gpointer data) {
  auto* holder = static_cast<std::shared_ptr<PrintJob>*>(data);
  // Copied before the holder is deleted, since the holder may have the last reference to the job.
  std::shared_ptr<PrintJob> job = *holder;
  delete holder;
  g_object_unref(operation);
  if (job->answered) return;  // "failed" came first
  GStatBuf st;
  // The temporary file was created empty before printing, so its existence proves nothing; only a
  // size above zero shows that WebKit wrote a page.
  if (g_stat(job->printed.c_str(), &st) != 0 || st.st_size == 0)
    return job->answer(Failure{error_kind("printed_nothing").text()});
  finish_in_background(job);
}

GtkPrintSettings* pdf_settings(const std::string& uri) {
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
  return settings;
}

}  // namespace

GtkPageSetup* a4_page() {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(setup, a4);
  // The page setup keeps its own copy of the paper size, so this one can go.
  gtk_paper_size_free(a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, kMarginMm, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, kMarginMm, GTK_UNIT_MM);
  return setup;
}

// Failures while preparing call done before this function returns; after printing starts, the
// answer comes later through the signals.
void print_view_to_pdf(Shell& shell, PdfRequest request, PdfDone done) {
  auto job = std::make_shared<PrintJob>(PrintJob{std::move(request), std::move(done), {}});
  g_autoptr(GError) error = nullptr;
  g_autofree char* tmp = nullptr;
  const int fd = g_file_open_tmp("quex-print-XXXXXX.pdf", &tmp, &error);
  if (fd < 0) return job->answer(Failure{error_kind("print_temporary").with(error->message)});
  // Only the name is needed: WebKit opens the file itself through the URI.
  close(fd);
  job->printed = tmp;
  g_autofree char* uri = g_filename_to_uri(tmp, nullptr, &error);
  if (!uri) {
    remove_printed(job->printed);
    return job->answer(Failure{error_kind("print_temporary_name").with(error->message)});
  }

  WebKitPrintOperation* operation = webkit_print_operation_new(shell.view);
  g_autoptr(GtkPrintSettings) settings = pdf_settings(uri);
  g_autoptr(GtkPageSetup) setup = a4_page();
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_set_page_setup(operation, setup);
  // Both signals share one holder; "finished" always comes last and frees it.
  auto* holder = new std::shared_ptr<PrintJob>(job);
  // Connected before printing starts, so that neither signal can be missed.
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), holder);
  g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), holder);
  webkit_print_operation_print(operation);
}

void run_print_pdf(Shell& shell, const CallArgs& args, Respond respond) {
  const std::string page_path = args.text("path");
  // The path comes from the page, so the save targets must accept it before anything is printed.
  const Result<std::string> target =
      shell.host.save_targets.writable(path_from_page(page_path), "print_pdf", page_path);
  if (!target.ok()) return respond->error(target.error());
  // The marks start empty and stay so when the page sends none.
  PdfRequest request{
      target.value(), {args.text("title"), args.text("author"), args.text("lang")}, {}, args.text("text")};
  if (args.has("marks")) {
    Result<std::vector<PdfMark>> marks = marks_from_json(args.json()["marks"]);
    if (!marks.ok()) return respond->error(argument_error("marks", "print_pdf", marks.error()));
    request.marks = std::move(marks).value();
  }
  // The callback outlives this call, so it captures respond by value and nothing of args or shell.
  print_view_to_pdf(shell, std::move(request), [respond](Result<PdfFinished> done) {
    if (!done.ok()) return respond->error(done.error());
    respond->value(
        Json{{"pages", done.value().pages}, {"bookmarks", done.value().bookmarks}, {"links", done.value().links}});
  });
}

}  // namespace quex
