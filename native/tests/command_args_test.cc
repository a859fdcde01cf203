// The rules on what the page sends: optional texts, the open dialog's filters and base64 data.
#include "command_args.hh"

#include <gtest/gtest.h>

#include "base64.hh"
#include "json_text.hh"

namespace quex {
namespace {

// One row of the table below. The flag is needed beside value because nullopt has two readings: an
// absent argument that is accepted, and a wrong one that is refused.
struct Case {
  const char* what;
  Json args;
  std::optional<std::string> value;  // when the argument is accepted
  bool accepted;
};

// Absent and null count as the same, a success without a value, even when the arguments as a whole
// are null. An empty string is a value of its own, and no other JSON type is converted: 3 is
// refused, not read as "3".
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
    // This one is an ASSERT because the next lines read value() or error(), and each makes sense
    // only for the matching outcome.
    ASSERT_EQ(got.ok(), c.accepted) << c.what;
    if (c.accepted) EXPECT_EQ(got.value(), c.value) << c.what;
    else EXPECT_EQ(got.error(), "invalid argument `title` for command `dialog_open`: expected a string") << c.what;
  }
}

// The third argument is placed after "expected " word for word, so callers pass a whole phrase
// with its article.
TEST(ArgumentError, NamesArgumentCommandAndExpectation) {
  EXPECT_EQ(argument_error("filters", "dialog_open", "a list of {name, extensions}"),
            "invalid argument `filters` for command `dialog_open`: expected a list of {name, extensions}");
}

// A list is taken whole or refused whole: one bad entry after a good one fails the call, and the
// good one is not returned.
TEST(DialogFiltersArg, ListsOfNamedExtensionsOrTheError) {
  // The second filter has no extensions, which is accepted; only a missing or mistyped field is an
  // error.
  const std::vector<DialogFilter> markdown{{"Markdown", {"md", "markdown"}}, {"All", {}}};
  struct FilterCase {
    const char* what;
    Json args;
    // An empty vector means accepted with no filters, which is also what absent and null filters
    // give.
    std::optional<std::vector<DialogFilter>> filters;  // nullopt: refused
  };
  const FilterCase cases[] = {
      {"two filters",
       Json::parse(
           R"({"filters":[{"name":"Markdown","extensions":["md","markdown"]},{"name":"All","extensions":[]}]})"),
       markdown},
      {"no filters", Json{{"title", "t"}}, std::vector<DialogFilter>{}},
      {"null filters", Json{{"filters", nullptr}}, std::vector<DialogFilter>{}},
      {"an empty list", Json{{"filters", Json::array()}}, std::vector<DialogFilter>{}},
      {"no arguments at all", Json(nullptr), std::vector<DialogFilter>{}},
      {"not a list", Json{{"filters", "md"}}, std::nullopt},
      {"a filter without a name", Json::parse(R"({"filters":[{"extensions":["md"]}]})"), std::nullopt},
      {"a name that is no text", Json::parse(R"({"filters":[{"name":1,"extensions":["md"]}]})"), std::nullopt},
      {"extensions not a list", Json::parse(R"({"filters":[{"name":"M","extensions":"md"}]})"), std::nullopt},
      {"an extension that is no text", Json::parse(R"({"filters":[{"name":"M","extensions":["md",2]}]})"),
       std::nullopt},
      {"a good filter then a bad one", Json::parse(R"({"filters":[{"name":"M","extensions":["md"]},"x"]})"),
       std::nullopt},
  };
  for (const FilterCase& c : cases) {
    const Result<std::vector<DialogFilter>> got = dialog_filters_arg(c.args, "dialog_open");
    ASSERT_EQ(got.ok(), c.filters.has_value()) << c.what;
    if (c.filters) EXPECT_EQ(got.value(), *c.filters) << c.what;
    else
      EXPECT_EQ(got.error(),
                "invalid argument `filters` for command `dialog_open`: expected a list of {name, extensions}")
          << c.what;
  }
}

// The strict decoder. Four characters carry 24 bits: "TWFu" has the values 19, 22, 5 and 46, which
// join to 0x4D616E, the bytes of "Man". One "=" leaves two bytes and two leave one.
TEST(DecodeBase64, WholeGroupsWithPaddingOnlyAtTheEnd) {
  // Expected bytes that include a zero are built with an explicit length; without it the string
  // would end at the first zero.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"", std::string()},
      {"TWFu", std::string("Man")},
      {"TWE=", std::string("Ma")},
      {"TQ==", std::string("M")},
      {"AP8A/w==", std::string("\x00\xff\x00\xff", 4)},
      {"+/+/", std::string("\xfb\xff\xbf", 3)},
      {"TWF", std::nullopt},    // not a whole group
      {"TQ===", std::nullopt},  // three padding characters
      {"T===", std::nullopt},
      {"TW=u", std::nullopt},  // padding inside
      {"=TWE", std::nullopt},
      {"TWFu\n", std::nullopt},  // a line break
      {"TW-u", std::nullopt},    // the URL alphabet's character
      {"TW u", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(decode_base64(text), bytes) << text;
  // Every length of bytes comes back from its own encoding.
  std::string all;
  // The sample holds each byte value once, zero and those above 127 included.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // The step of 37 leaves 1 when divided by 3, so the lengths 0, 37, 74 and on to 222 pass in turn
  // through endings without padding, with two "=" and with one.
  for (size_t n = 0; n <= all.size(); n += 37) {
    std::string encoded;
    append_base64(encoded, all.substr(0, n));
    EXPECT_EQ(decode_base64(encoded), all.substr(0, n)) << n;
  }
}

// The loose decoder drops white space before it looks at groups: " TW\tFu\r\nTQ==\f" becomes
// "TWFuTQ==", hence "ManM". Padding may be left out, but if present it must complete a group, so
// "TQ" passes and "TQ=" does not. A single leftover character carries 6 bits, less than a byte, so
// "T" and "TWFuT" are refused.
TEST(DecodeBase64, LooselyAsADataAddressIsRead) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"TWFu", std::string("Man")},
      {"TWE", std::string("Ma")},  // no padding
      {"TQ", std::string("M")},
      {"TQ=", std::nullopt},                       // padding that does not make a whole group
      {" TW\tFu\r\nTQ==\f", std::string("ManM")},  // white space anywhere
      {"-_-_", std::string("\xfb\xff\xbf", 3)},    // the URL alphabet
      {"T", std::nullopt},                         // a length no encoder writes
      {"TWFuT", std::nullopt},
      {"TQ===", std::nullopt},
      {"TW=u", std::nullopt},
      {"TW*u", std::nullopt},
      {"TW\vu", std::nullopt},  // not white space to a web view
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(decode_base64_loosely(text), bytes) << text;
}

}  // namespace
}  // namespace quex
