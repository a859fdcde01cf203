// The few texts the host itself prints, in the interface's languages.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quex {

/// The interface's languages; English is the fallback.
enum class UiLanguage { zh, en, ja, ko, de, es, fr, ru };

inline constexpr std::array<UiLanguage, 8> kUiLanguages = {UiLanguage::zh, UiLanguage::en, UiLanguage::ja,
                                                           UiLanguage::ko, UiLanguage::de, UiLanguage::es,
                                                           UiLanguage::fr, UiLanguage::ru};

/// The two-letter code ("ja") of a language.
std::string_view language_code(UiLanguage language);

/// The interface language for language tags in the user's order ("pt-BR", "de-AT"): the first
/// tag whose first two letters, in any case, name one of the interface's languages; else English.
UiLanguage ui_language(const std::vector<std::string>& tags);

/// The sentences only: the "[QUEX] fatal: " and "quex: " markers in front stay untranslated.
struct HostTexts {
  const char* no_display;      // no display could be opened for the window
  const char* no_web_view;     // the web view could not be created
  const char* export_timeout;  // a command-line export ran out of time; "%u" is the seconds
};

/// The texts of one language.
const HostTexts& host_texts(UiLanguage language);

/// `text` with its "%u" replaced by `seconds`. Done here rather than by printf, so a
/// translation can never act as a format string.
std::string with_seconds(std::string_view text, unsigned seconds);

}  // namespace quex
