/*
 * Reads optional arguments out of a request's JSON and checks their types before the values are
 * used. An argument that is absent or null counts as left out and is no error; one of the wrong
 * type becomes a Failure whose text comes from argument_error.
 */
#include "command_args.hh"

#include "error_kinds.hh"

namespace quex {

std::string argument_error(std::string_view arg, std::string_view command, std::string_view expected) {
  return error_kind("invalid_argument").with("`") + std::string(arg) + "` for command `" + std::string(command) +
         "`: expected " + std::string(expected);
}

Result<std::optional<std::string>> optional_string_arg(const Json& args, const char* name, std::string_view command) {
  if (!args.is_object()) return std::optional<std::string>();
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return Failure{argument_error(name, command)};
  return std::optional<std::string>(it->get<std::string>());
}

Result<std::vector<DialogFilter>> dialog_filters_arg(const Json& args, std::string_view command) {
  std::vector<DialogFilter> filters;
  const auto it = args.is_object() ? args.find("filters") : args.end();
  if (it == args.end() || it->is_null()) return filters;
  const Failure wrong{argument_error("filters", command, "a list of {name, extensions}")};
  if (!it->is_array()) return wrong;
  for (const Json& f : *it) {
    // contains comes before the indexing because f is const, and a const Json must not be indexed
    // by a key it lacks.
    if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
        !f["extensions"].is_array())
      return wrong;
    DialogFilter filter{f["name"].get<std::string>(), {}};
    for (const Json& e : f["extensions"]) {
      // One wrong entry refuses the whole list, the filters already read included.
      if (!e.is_string()) return wrong;
      filter.extensions.push_back(e.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace quex
