// The desktop's locale names turned into the web view's language tags.
#include "languages.hh"

#include <gtest/gtest.h>

namespace quex {
namespace {

// Feeds lists of locale names to language_tags and compares whole tag lists, order included:
// codesets and modifiers go, "_" becomes "-", repeats collapse into the first, and C, POSIX, empty
// or malformed names add nothing.
struct Case {
  const char* what;
  std::vector<std::string> names;
  std::vector<std::string> tags;
};

TEST(LanguageTags, FromGLibLanguageNames) {
  const Case cases[] = {
      {"a Japanese desktop", {"ja_JP.UTF-8", "ja_JP", "ja.UTF-8", "ja", "C"}, {"ja-JP", "ja"}},
      {"LANGUAGE with two languages", {"de_AT.UTF-8", "de_AT", "de.UTF-8", "de", "fr", "C"}, {"de-AT", "de", "fr"}},
      {"a modifier", {"sr_RS@latin", "sr_RS", "sr@latin", "sr", "C"}, {"sr-RS", "sr"}},
      {"only the C locale", {"C"}, {}},
      {"POSIX and empty names", {"POSIX", "", ".UTF-8"}, {}},
      {"a name that is not a language", {"../../etc", "en_US"}, {"en-US"}},
  };
  // EXPECT lets later rows run after a mismatch, so the label tells which row differed.
  for (const Case& c : cases) EXPECT_EQ(language_tags(c.names), c.tags) << c.what;
}

}  // namespace
}  // namespace quex
