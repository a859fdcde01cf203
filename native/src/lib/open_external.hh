// The `open_external` command: web and mail addresses handed to the system's opener.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "result.hh"

namespace quex {

/// Hands a URL to the system's default handler; returns the failure description, or nullopt
/// once the request has been handed over.
using UrlOpener = std::function<std::optional<std::string>(const std::string& url)>;

/// Accepts only addresses whose lower-cased copy starts with "http://", "https://" or
/// "mailto:"; refuses those with a control character, web addresses without a host or with a
/// space or backslash before it; hands `opener` the address as GLib parses and serialises it.
Result<std::monostate> open_external(const std::string& url, const UrlOpener& opener);

}  // namespace quex
