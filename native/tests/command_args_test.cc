// Optional text arguments of the page's requests.
#include "command_args.hh"

#include <gtest/gtest.h>

namespace quex {
namespace {

// Checks how an optional text argument is read from a request's JSON, and the exact wording of the
// error for a bad one.
struct Case {
  const char* what;
  Json args;
  std::optional<std::string> value;  // when the argument is accepted
  // Tells the two kinds of nullopt rows apart: an absent argument is accepted without a value, a
  // wrongly typed one is rejected.
  bool accepted;
};

// A missing key, a null title and null arguments all mean "not given", while an empty string stays
// a value of its own.
TEST(OptionalStringArg, AbsentTextOrError) {
  const Case cases[] = {
      {"a title", Json{{"title", "Open a document"}}, "Open a document", true},
      {"an empty title", Json{{"title", ""}}, "", true},
      {"no title", Json{{"filters", Json::array()}}, std::nullopt, true},
      {"a null title", Json{{"title", nullptr}}, std::nullopt, true},
      {"no arguments at all", Json(nullptr), std::nullopt, true},
      {"a number", Json{{"title", 3}}, std::nullopt, false},
      {"a list", Json{{"title", Json::array({"a"})}}, std::nullopt, false},
      {"an object", Json{{"title", Json{{"text", "a"}}}}, std::nullopt, false},
      {"true", Json{{"title", true}}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const Result<std::optional<std::string>> got = optional_string_arg(c.args, "title", "dialog_open");
    // ASSERT, because the checks below read value() or error() according to the expected outcome.
    ASSERT_EQ(got.ok(), c.accepted) << c.what;
    if (c.accepted)
      EXPECT_EQ(got.value(), c.value) << c.what;
    else
      EXPECT_EQ(got.error(), "invalid argument `title` for command `dialog_open`: expected a string") << c.what;
  }
}

TEST(ArgumentError, NamesArgumentCommandAndExpectation) {
  EXPECT_EQ(argument_error("filters", "dialog_open", "a list of {name, extensions}"),
            "invalid argument `filters` for command `dialog_open`: expected a list of {name, extensions}");
}

}  // namespace
}  // namespace quex
