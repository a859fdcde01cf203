// The one table of media types, as the host reads it.
#include "media_types.hh"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quex {
namespace {

TEST(MediaTypes, FoundByExtensionInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"woff2", "font/woff2"},    {"WOFF2", "font/woff2"}, {"Jpeg", "image/jpeg"},
      {"mjs", "text/javascript"}, {"otf", "font/otf"},
  };
  for (const auto& [ext, type] : cases) {
    const MediaType* row = find_media_type(ext);
    ASSERT_NE(row, nullptr) << ext;
    EXPECT_STREQ(row->type, type) << ext;
  }
  for (const char* unknown : {"", "woff3", ".png", "png ", "pn"})
    EXPECT_EQ(find_media_type(unknown), nullptr) << unknown;
}

// A second row for an extension would never be reached.
TEST(MediaTypes, EachExtensionHasOneRow) {
  std::set<std::string> seen;
  for (const MediaType& row : media_types()) EXPECT_TRUE(seen.insert(row.extension).second) << row.extension;
  EXPECT_GT(seen.size(), 10u);
}

}  // namespace
}  // namespace quex
