/*
 * Checks a call's JSON arguments against its row's rules, then gives the command body typed access
 * to them. `check_args` runs first and stores each decoded base64 argument in the `CallArgs`. The
 * accessors rely on that check and do not test types again. They and the check look arguments up
 * through `given`, so both agree on what counts as left out. The same rules also produce the JSON
 * description of a command.
 */
#include "command_table.hh"

#include <algorithm>

#include "base64.hh"
#include "command_args.hh"
#include "error_kinds.hh"

namespace quex {
namespace {

// A JSON null counts as left out, and so does every name when `args` is not an object. The pointer
// refers into `args` and must not outlive it.
const Json* given(const Json& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(name);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

// For base64 this only asks for a string; `check_args` finds out whether it decodes.
bool has_type(const Json& v, ArgType type) {
  switch (type) {
    case ArgType::string:
    case ArgType::base64: return v.is_string();
    case ArgType::boolean: return v.is_boolean();
    case ArgType::number: return v.is_number();
    case ArgType::object: return v.is_object();
    case ArgType::array: return v.is_array();
  }
  return false;
}

std::string_view expected(ArgType type) {
  switch (type) {
    case ArgType::string: return "a string";
    case ArgType::base64: return "base64 text";
    case ArgType::boolean: return "true or false";
    case ArgType::number: return "a number";
    case ArgType::object: return "an object";
    case ArgType::array: return "a list";
  }
  return "";
}

std::string_view type_name(ArgType type) {
  switch (type) {
    case ArgType::string: return "string";
    case ArgType::base64: return "base64";
    case ArgType::boolean: return "bool";
    case ArgType::number: return "number";
    case ArgType::object: return "object";
    case ArgType::array: return "array";
  }
  return "";
}

}  // namespace

// `get` throws on a value that is not a string, so `name` must have a string or base64 rule in the
// row.
std::string CallArgs::text(std::string_view name) const {
  const Json* v = given(json_, name);
  return v ? v->get<std::string>() : std::string();
}

std::optional<std::string> CallArgs::optional_text(std::string_view name) const {
  const Json* v = given(json_, name);
  return v ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

// The empty fallback is static because a reference to it is returned.
const std::string& CallArgs::bytes(std::string_view name) const {
  static const std::string kNone;
  const auto it = std::find_if(decoded_.begin(), decoded_.end(), [name](const auto& d) { return d.first == name; });
  return it == decoded_.end() ? kNone : it->second;
}

bool CallArgs::has(std::string_view name) const { return given(json_, name) != nullptr; }

std::optional<std::string> check_args(std::initializer_list<ArgRule> rules, std::string_view command, CallArgs& args) {
  for (const ArgRule& rule : rules) {
    const Json* v = given(args.json_, rule.name);
    // A missing required argument goes on to the type test below, which reports it like a mistyped
    // one.
    if (!v && rule.optional) continue;
    const std::string_view wanted = rule.shape.empty() ? expected(rule.type) : rule.shape;
    if (!v || !has_type(*v, rule.type)) return argument_error(rule.name, command, wanted);
    if (rule.type != ArgType::base64) continue;
    std::optional<std::string> bytes = decode_base64(v->get_ref<const std::string&>());
    if (!bytes) return argument_error(rule.name, command, wanted);
    // The key is a view of the rule's name, not a copy, so the name's text must outlive `args`.
    args.decoded_.emplace_back(rule.name, std::move(*bytes));
  }
  return std::nullopt;
}

std::string internal_error(std::string_view command, const std::exception& e) {
  return error_kind("internal_error").with("`") + std::string(command) + "`: " + e.what();
}

// A rule's `shape` is not listed, only its type name.
Json describe_command(std::string_view name, std::initializer_list<ArgRule> args, bool sync) {
  Json list = Json::array();
  for (const ArgRule& a : args)
    list.push_back(Json{{"name", a.name}, {"type", type_name(a.type)}, {"optional", a.optional}});
  return Json{{"command", name}, {"args", std::move(list)}, {"answer", sync ? "sync" : "async"}};
}

}  // namespace quex
