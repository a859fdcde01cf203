#include "media_types.hh"

#include <algorithm>

namespace quex {
namespace {

constexpr MediaType kTypes[] = {
#include "media_types.inc"
};

// Extensions are ASCII: letters compare without regard to case, whatever the locale.
bool same_extension(std::string_view any_case, std::string_view lower) {
  return std::ranges::equal(any_case, lower, [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
  });
}

}  // namespace

std::span<const MediaType> media_types() { return kTypes; }

const MediaType* find_media_type(std::string_view extension) {
  for (const MediaType& row : kTypes)
    if (same_extension(extension, row.extension)) return &row;
  return nullptr;
}

}  // namespace quex
