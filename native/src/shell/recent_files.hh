// The desktop's recent files: the documents the reader opens, and never the print engine's
// temporary files.
#pragma once

#include <string>

namespace quex {

/// Adds an opened document to the desktop's recent files.
void add_to_recent_files(const std::string& path);

/// From now on, takes out of the recent files every temporary file the PDF printing leaves
/// there (GTK's "Print to File" adds each file it writes).
void keep_print_files_out_of_recent();

/// Writes what is still pending to the recent-files store; for the end of the program.
void save_recent_files();

}  // namespace quex
