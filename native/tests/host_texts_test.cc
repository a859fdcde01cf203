// The host's own messages: which language they take, and that every language has them all.
#include "host_texts.hh"

#include <gtest/gtest.h>

#include <set>

namespace quex {
namespace {

// Pins how a list of language tags picks the interface language, and that kUiLanguages, the codes
// and the message tables agree with each other. The first tag whose leading part is an interface
// language wins, whatever its letter case or region: pt-BR, de gives German. Tags that match
// nothing are passed over, and English is the answer when none is left.
struct LanguageCase {
  std::vector<std::string> tags;
  UiLanguage expected;
};

TEST(UiLanguage, FirstTagOfAnInterfaceLanguage) {
  const LanguageCase cases[] = {
      {{"ja-JP", "ja"}, UiLanguage::ja},
      {{"pt-BR", "de"}, UiLanguage::de},
      {{}, UiLanguage::en},
      {{"pt-BR", "it"}, UiLanguage::en},
      {{"zh-Hant-TW"}, UiLanguage::zh},
      {{"KO-kr"}, UiLanguage::ko},
      {{"Ru"}, UiLanguage::ru},
      {{"es-419", "fr"}, UiLanguage::es},
      {{"fr-CA", "en-US"}, UiLanguage::fr},
      {{"en-GB", "de-DE"}, UiLanguage::en},
      {{"x", "", "de"}, UiLanguage::de},
  };
  for (const LanguageCase& c : cases) {
    std::string list;
    for (const std::string& t : c.tags) list += t + " ";
    // Compared by code rather than by enum value, so a failure prints readable languages.
    EXPECT_EQ(language_code(ui_language(c.tags)), language_code(c.expected)) << "tags: " << list;
  }
}

TEST(UiLanguage, EachCodeChoosesItsOwnLanguage) {
  std::set<std::string_view> codes;
  for (UiLanguage language : kUiLanguages) {
    const std::string code(language_code(language));
    EXPECT_EQ(ui_language({code}), language) << code;
    codes.insert(language_code(language));
  }
  // A code shared by two languages would be stored once and make the set smaller.
  EXPECT_EQ(codes.size(), kUiLanguages.size());
}

TEST(HostTexts, EveryLanguageHasEveryText) {
  std::set<std::string_view> timeouts;
  for (UiLanguage language : kUiLanguages) {
    const HostTexts& t = host_texts(language);
    const std::string_view code = language_code(language);
    for (const char* text : {t.no_display, t.no_web_view, t.export_timeout}) {
      // Must stop the test here: building a string_view from a null pointer below is undefined.
      ASSERT_NE(text, nullptr) << code;
      EXPECT_NE(std::string_view(text), "") << code;
    }
    const std::string timeout = t.export_timeout;
    ASSERT_NE(timeout.find("%u"), std::string::npos) << code;
    const std::string filled = with_seconds(timeout, 300);
    EXPECT_NE(filled.find("300"), std::string::npos) << code;
    // No percent sign may be left once 300 is filled in, which also rules out a second
    // placeholder.
    EXPECT_EQ(filled.find('%'), std::string::npos) << code;
    timeouts.insert(t.export_timeout);
  }
  // Each language carries its own translation, not a copy of another's.
  EXPECT_EQ(timeouts.size(), kUiLanguages.size());
}

}  // namespace
}  // namespace quex
