/*
 * Tells an argument left out from one of the wrong type: a missing key or null succeeds without a
 * value, while a number fails with the message from argument_error.
 */
#include "command_args.hh"

namespace quex {

std::string argument_error(std::string_view arg, std::string_view command, std::string_view expected) {
  return "invalid argument `" + std::string(arg) + "` for command `" + std::string(command) +
         "`: expected " + std::string(expected);
}

Result<std::optional<std::string>> optional_string_arg(const Json& args, const char* name,
                                                       std::string_view command) {
  // Arguments that are not an object count as leaving everything out.
  if (!args.is_object()) return std::optional<std::string>();
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return Failure{argument_error(name, command)};
  return std::optional<std::string>(it->get<std::string>());
}

}  // namespace quex
