// Reading the arguments the page sends with a request, and the error text when one is wrong.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_text.hh"
#include "result.hh"
#include "text.hh"

namespace quex {

/// "invalid argument `ARG` for command `COMMAND`: expected EXPECTED".
std::string argument_error(std::string_view arg, std::string_view command, std::string_view expected = "a string");

/// An argument the page may leave out: nullopt when `args` has no `name` (or it is null), its
/// text when it is a string, and the argument error when it is anything else.
Result<std::optional<std::string>> optional_string_arg(const Json& args, const char* name, std::string_view command);

/// A file-type filter of the open dialog: its label and extensions without dots.
struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;

  bool operator==(const DialogFilter&) const = default;
};

/// The open dialog's `filters`: none when left out (or null), else a list of
/// `{name, extensions}` with texts only; the argument error for anything else.
Result<std::vector<DialogFilter>> dialog_filters_arg(const Json& args, std::string_view command);

}  // namespace quex
