// The one argument check and the one catch every command row goes through.
#include "command_table.hh"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace quex {
namespace {

// The context handed to the row bodies: runs counts the bodies that count themselves, and seen
// holds what the "typed" body last read.
struct Probe {
  int runs = 0;
  std::string seen;
};

// Stores the answer for the test to read. Text given to json() is parsed, so both kinds of success
// end up in result and compare alike; an error goes to failure.
struct Kept : Responder {
  std::optional<Json> result;
  std::optional<std::string> failure;
  void value(const Json& r) override { result = r; }
  void json(const std::string& text) override { result = Json::parse(text); }
  void error(const std::string& text) override { failure = text; }
};

// The order matters, as the last test picks rows by index. {"s"} alone means a required string. A
// body that returns a Result is synchronous; one that takes a Respond answers through it.
const CommandRow<Probe> kRows[] = {
    {"typed",
     {{"s"},
      {"b", ArgType::base64},
      {"flag", ArgType::boolean, true},
      {"n", ArgType::number, true},
      {"o", ArgType::object, true},
      {"list", ArgType::array, true}},
     [](Probe& p, const CallArgs& a) -> Result<Json> {
       ++p.runs;
       p.seen = a.text("s") + "|" + a.bytes("b") + "|" + (a.has("flag") ? "flag" : "-");
       return Json(nullptr);
     }},
    {"throws", {}, [](Probe&, const CallArgs&) -> Result<Json> { throw std::runtime_error("boom"); }},
    {"later",
     {{"s", ArgType::string, true}},
     [](Probe& p, const CallArgs& a, Respond r) {
       ++p.runs;
       r->value(Json(a.optional_text("s").value_or("none")));
     }},
};

// The name must be in kRows, since the found row is used without a test. The copy is taken as soon
// as run_row returns, so a body has to answer before then, as those here do.
Kept run(Probe& probe, std::string_view name, const Json& args) {
  auto kept = std::make_shared<Kept>();
  run_row(*find_row(kRows, name), probe, args, kept);
  return *kept;
}

TEST(CommandTable, ChecksEveryArgumentBeforeTheBodyRuns) {
  const Json good{{"s", "x"}, {"b", "aGk="}};
  const struct {
    Json changes;
    const char* error;
  } cases[] = {
      {Json{{"s", 1}}, "invalid argument `s` for command `typed`: expected a string"},
      {Json{{"s", nullptr}}, "invalid argument `s` for command `typed`: expected a string"},
      {Json{{"b", "not base64!"}}, "invalid argument `b` for command `typed`: expected base64 text"},
      {Json{{"b", 5}}, "invalid argument `b` for command `typed`: expected base64 text"},
      {Json{{"flag", "yes"}}, "invalid argument `flag` for command `typed`: expected true or false"},
      {Json{{"n", "1"}}, "invalid argument `n` for command `typed`: expected a number"},
      {Json{{"o", Json::array()}}, "invalid argument `o` for command `typed`: expected an object"},
      {Json{{"list", Json::object()}}, "invalid argument `list` for command `typed`: expected a list"},
  };
  Probe probe;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changes.dump());
    Json args = good;
    // Only the named argument is replaced in the good set, so each case has exactly one fault and
    // the message can come from nothing else.
    args.update(c.changes);
    const Kept kept = run(probe, "typed", args);
    EXPECT_EQ(kept.failure.value_or(""), c.error);
  }
  // Checked once after all the cases: a single body run among them would show here.
  EXPECT_EQ(probe.runs, 0);

  // Optional ones may be left out or null; base64 reaches the body decoded.
  Json args = good;
  args["flag"] = nullptr;
  EXPECT_FALSE(run(probe, "typed", args).failure);
  // "aGk=" arrives as its two bytes "hi", and the null flag counts as not given, hence the "-".
  EXPECT_EQ(probe.seen, "x|hi|-");
  args["flag"] = true;
  args["n"] = 2;
  args["o"] = Json::object();
  args["list"] = Json::array();
  EXPECT_FALSE(run(probe, "typed", args).failure);
  EXPECT_EQ(probe.seen, "x|hi|flag");
}

// The exception's text becomes part of an ordinary error answer, so a body that throws does not
// leave the page waiting.
TEST(CommandTable, AnswersAThrowAsAnErrorAndLetsALaterBodyAnswer) {
  Probe probe;
  EXPECT_EQ(run(probe, "throws", Json::object()).failure.value_or(""), "internal error in command `throws`: boom");
  EXPECT_EQ(run(probe, "later", Json::object()).result.value_or(Json()), "none");
  EXPECT_EQ(run(probe, "later", Json{{"s", "x"}}).result.value_or(Json()), "x");
  // Names are matched with their case, so "Later" finds no row.
  EXPECT_FALSE(find_row(kRows, "Later"));
}

TEST(CommandTable, DescribesARowForTheList) {
  EXPECT_EQ(
      describe_row(kRows[2]),
      Json::parse(R"({"command":"later","args":[{"name":"s","type":"string","optional":true}],"answer":"async"})"));
  // The answer kind follows from the body's form, with no field for it in the row.
  EXPECT_EQ(describe_row(kRows[1])["answer"], "sync");
}

}  // namespace
}  // namespace quex
