// How a page's alert or confirmation is worded in the program's own dialog.
#include "dialog_text.hh"

#include <algorithm>
#include <array>

#include "identity.hh"

namespace quex {
namespace {

// Marks that end the first sentence; the mark itself is left out of the title.
constexpr std::array<std::string_view, 6> kSentenceEnds = {"? ", "?", "。", "？", "! ", ". "};

std::string_view first_sentence(std::string_view line) {
  std::size_t end = line.size();
  for (std::string_view mark : kSentenceEnds) end = std::min(end, line.find(mark));
  return line.substr(0, end);
}

// At most `max` characters of UTF-8 text, cut between characters, with "…" when cut.
std::string capped(std::string_view text, std::size_t max) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); i++) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (chars++ == max) return std::string(text.substr(0, i)) + "…";
  }
  return std::string(text);
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

DialogText dialog_text(std::string_view message) {
  const std::size_t nl = message.find('\n');
  DialogText text;
  text.heading = std::string(trimmed(message.substr(0, nl)));
  if (nl != std::string_view::npos) text.detail = std::string(message.substr(nl + 1));
  const std::string action = capped(trimmed(first_sentence(text.heading)), kDialogActionMax);
  text.title = action.empty() ? identity::kProductName : action + " — " + identity::kProductName;
  return text;
}

}  // namespace quex
