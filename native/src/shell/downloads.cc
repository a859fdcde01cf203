// Download destinations: the proposed name in the download folder, never overwriting.
#include "downloads.hh"

#include <glib/gstdio.h>

#include "text.hh"

namespace quex {
namespace {

// Picks a free path for a download and tells WebKit to save there. handle_downloads listens on the
// web context, and a download that starts gets its own destination handler. That handler cuts the
// suggested name to its base name, creates the folder if needed and asks unique_download_path for
// the final path.
std::string download_folder() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (dir) return dir;
  g_autofree char* fallback = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
  return fallback;
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
  // Only the base name: a suggested name cannot climb out of the download folder.
  g_autofree char* base = g_path_get_basename(suggested && *suggested ? suggested : "download");
  std::string name = base;
  // These survive the base name step, as ".." does from "a/..", but name a folder.
  if (name == "." || name == ".." || name == "/") name = "download";
  const std::string folder = download_folder();
  g_mkdir_with_parents(folder.c_str(), 0755);
  const std::string path = unique_download_path(folder, name);
  // Covers a file that appears after the free path was picked: the download fails instead of
  // replacing it.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  g_print("[QUEX] download saved to %s\n", log_text(path).c_str());
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

// Counts up from 2 before the last extension: "a.tar.gz" becomes "a.tar (2).gz". A leading dot
// starts no extension, so ".profile" becomes ".profile (2)".
std::string unique_download_path(const std::string& folder, const std::string& name) {
  std::string path = folder + "/" + name;
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  for (int n = 2; g_file_test(path.c_str(), G_FILE_TEST_EXISTS); ++n)
    path = folder + "/" + stem + " (" + std::to_string(n) + ")" + ext;
  return path;
}

void handle_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace quex
