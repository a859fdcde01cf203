// The shape of a command row: its name, its arguments, how it answers and its body. The core
// and the shell each keep a table of these rows; one check of the arguments and one catch serve both.
#pragma once

#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json_text.hh"
#include "result.hh"

namespace quex {

/// What an argument must be. `base64` is a text that decodes as base64.
enum class ArgType { string, base64, boolean, number, object, array };

/// One argument of a command, as the page names it.
struct ArgRule {
  std::string_view name;
  ArgType type = ArgType::string;
  /// May be left out (or null); the body then sees it missing.
  bool optional = false;
  /// What the error text says is expected, where the type alone says too little.
  std::string_view shape = {};
};

/// The arguments of one call, checked against its row. It lives only while the body runs: an
/// asynchronous body copies what it keeps.
class CallArgs {
 public:
  explicit CallArgs(const Json& json) : json_(json) {}

  /// A text argument, or "" when an optional one was left out.
  std::string text(std::string_view name) const;
  /// An optional text argument: nullopt when left out.
  std::optional<std::string> optional_text(std::string_view name) const;
  /// The bytes of a base64 argument (decoded once, by the check).
  const std::string& bytes(std::string_view name) const;
  /// Whether an optional argument was given (not left out, not null).
  bool has(std::string_view name) const;
  /// The argument object as the page sent it.
  const Json& json() const { return json_; }

 private:
  friend std::optional<std::string> check_args(std::initializer_list<ArgRule>, std::string_view, CallArgs&);
  const Json& json_;
  std::vector<std::pair<std::string_view, std::string>> decoded_;
};

/// Checks `args` against `rules`: the argument error for the first one that is missing or of the
/// wrong type, else nullopt (and base64 arguments decoded into `args`).
std::optional<std::string> check_args(std::initializer_list<ArgRule> rules, std::string_view command, CallArgs& args);

/// Where a later answer goes. Exactly one of its calls answers a request.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void value(const Json& result) = 0;
  /// A result already written as JSON text (made off the UI thread for a big one).
  virtual void json(const std::string& text) = 0;
  virtual void error(const std::string& text) = 0;
  /// Answers with the result or its error text.
  void result(const Result<Json>& r) { r.ok() ? value(r.value()) : error(r.error()); }
};
using Respond = std::shared_ptr<Responder>;

/// A body that answers at once, and one that answers through `Respond` when it is done.
template <class Host>
using SyncBody = Result<Json> (*)(Host&, const CallArgs&);
template <class Host>
using AsyncBody = void (*)(Host&, const CallArgs&, Respond);

/// One command the page may call.
template <class Host>
struct CommandRow {
  std::string_view name;
  std::initializer_list<ArgRule> args;
  std::variant<SyncBody<Host>, AsyncBody<Host>> body;

  bool sync() const { return body.index() == 0; }
};

/// The text an exception from a body becomes.
std::string internal_error(std::string_view command, const std::exception& e);

/// Checks the arguments and runs the row's body; every outcome reaches `respond`.
template <class Host>
void run_row(const CommandRow<Host>& row, Host& host, const Json& json, const Respond& respond) {
  CallArgs args(json);
  if (std::optional<std::string> wrong = check_args(row.args, row.name, args)) return respond->error(*wrong);
  try {
    if (row.sync()) return respond->result(std::get<0>(row.body)(host, args));
    std::get<1>(row.body)(host, args, respond);
  } catch (const std::exception& e) {
    // Bodies report through their answers; this is only for the unforeseen (allocation).
    respond->error(internal_error(row.name, e));
  }
}

/// The row named `name` in `table`, or null.
template <class Host, size_t N>
const CommandRow<Host>* find_row(const CommandRow<Host> (&table)[N], std::string_view name) {
  for (const auto& row : table)
    if (row.name == name) return &row;
  return nullptr;
}

/// A row as one line of `quex-invoke --list`: {"command", "args": [{name, type, optional}], "answer"}.
Json describe_command(std::string_view name, std::initializer_list<ArgRule> args, bool sync);
template <class Host>
Json describe_row(const CommandRow<Host>& row) {
  return describe_command(row.name, row.args, row.sync());
}

}  // namespace quex
