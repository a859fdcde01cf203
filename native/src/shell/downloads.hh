// The page's browser-download fallback: files land in the user's download folder.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quex {

/// Saves downloads of `context` into the download folder, numbered rather than overwriting.
void handle_downloads(WebKitWebContext* context);

/// `folder/name`, or `folder/stem (2).ext` and so on when that file exists.
std::string unique_download_path(const std::string& folder, const std::string& name);

}  // namespace quex
