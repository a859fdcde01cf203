/*
 * Holds every host message in one compile-time table, one row per interface language, and answers
 * lookups from it. A caller first turns the user's language tags into a language, then uses that
 * value as the row index for its code or texts. The index is not checked at run time; a
 * static_assert over the table proves instead that each enumerator has its row. The timeout
 * sentence still carries its placeholder until the seconds are put in.
 */
#include "host_texts.hh"

#include <cstddef>

namespace quex {
namespace {

struct Entry {
  UiLanguage language;
  std::string_view code;
  HostTexts texts;
};

// Ordered as the enum, so a language finds its row by its value.
constexpr Entry kTable[] = {
    {UiLanguage::zh, "zh", {"无法打开显示器，窗口无法显示", "无法创建网页视图", "导出未能在 %u 秒内完成"}},
    {UiLanguage::en,
     "en",
     {"cannot open a display for the window", "the web view cannot be created",
      "the export did not finish within %u s"}},
    {UiLanguage::ja,
     "ja",
     {"ウィンドウを表示するディスプレイを開けません", "Web ビューを作成できません",
      "エクスポートが %u 秒以内に終わりませんでした"}},
    {UiLanguage::ko,
     "ko",
     {"창을 표시할 디스플레이를 열 수 없습니다", "웹 뷰를 만들 수 없습니다", "내보내기가 %u초 안에 끝나지 않았습니다"}},
    {UiLanguage::de,
     "de",
     {"für das Fenster lässt sich keine Anzeige öffnen", "die Web-Ansicht kann nicht erstellt werden",
      "der Export wurde nicht innerhalb von %u s abgeschlossen"}},
    {UiLanguage::es,
     "es",
     {"no se puede abrir una pantalla para la ventana", "no se puede crear la vista web",
      "la exportación no terminó en %u s"}},
    {UiLanguage::fr,
     "fr",
     {"impossible d’ouvrir un affichage pour la fenêtre", "impossible de créer la vue web",
      "l’export ne s’est pas terminé en %u s"}},
    {UiLanguage::ru,
     "ru",
     {"не удаётся открыть дисплей для окна", "не удаётся создать веб-представление", "экспорт не завершился за %u с"}},
};

constexpr bool filled(const char* text) { return text && !std::string_view(text).empty(); }

// The seconds appear exactly once, and no other "%" could be taken for a placeholder.
constexpr bool one_seconds_placeholder(const char* text) {
  // A null pointer becomes an empty view, since building a string_view from null is undefined.
  const std::string_view t = text ? text : "";
  const std::size_t at = t.find("%u");
  // The last test rejects an earlier "%": in "100% in %u s" the first one is at 3 but "%u" at 8.
  return at != std::string_view::npos && t.find('%', at + 1) == std::string_view::npos && t.find('%') == at;
}

constexpr bool table_complete() {
  // Compared first, because the loop indexes kUiLanguages by the table's row numbers.
  if (std::size(kTable) != kUiLanguages.size()) return false;
  for (std::size_t i = 0; i < std::size(kTable); ++i) {
    const Entry& e = kTable[i];
    if (e.language != kUiLanguages[i] || static_cast<std::size_t>(e.language) != i) return false;
    // ui_language compares exactly two letters, so a code of another length would never match.
    if (e.code.size() != 2) return false;
    if (!filled(e.texts.no_display) || !filled(e.texts.no_web_view) || !filled(e.texts.export_timeout)) return false;
    if (!one_seconds_placeholder(e.texts.export_timeout)) return false;
  }
  return true;
}
static_assert(table_complete(), "every interface language needs every host text, in enum order");

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view language_code(UiLanguage language) { return kTable[static_cast<std::size_t>(language)].code; }

UiLanguage ui_language(const std::vector<std::string>& tags) {
  for (const std::string& tag : tags) {
    // Too short to hold the two letters read next.
    if (tag.size() < 2) continue;
    const char prefix[] = {ascii_lower(tag[0]), ascii_lower(tag[1])};
    for (const Entry& e : kTable)
      if (e.code == std::string_view(prefix, 2)) return e.language;
  }
  // Reached when no tag matches, as with an empty list or only "pt-BR".
  return UiLanguage::en;
}

const HostTexts& host_texts(UiLanguage language) { return kTable[static_cast<std::size_t>(language)].texts; }

std::string with_seconds(std::string_view text, unsigned seconds) {
  std::string out(text);
  const std::size_t at = out.find("%u");
  // Text without the placeholder comes back unchanged; with 30, "within %u s" becomes "within 30
  // s".
  if (at != std::string::npos) out.replace(at, 2, std::to_string(seconds));
  return out;
}

}  // namespace quex
