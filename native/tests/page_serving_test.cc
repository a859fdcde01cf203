// What the page's files are served with.
#include "page_serving.hh"

#include <gtest/gtest.h>

#include <string>

namespace quex {
namespace {

// The last extension alone decides: "/notes.html.txt" is plain text and "/archive.tar.gz" is
// application/octet-stream, as are "/html", which has no dot, and the empty path.
TEST(PageServing, TypesByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-3f2a.js", "text/javascript"},
      {"/assets/index.css", "text/css"},
      {"/assets/KaTeX_Main-Regular.woff2", "font/woff2"},
      {"/assets/KaTeX_Main-Regular.woff", "font/woff"},
      {"/icon.svg", "image/svg+xml"},
      {"/notes.html.txt", "text/plain"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/html", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& [path, mime] : cases) EXPECT_STREQ(page_mime_type(path), mime) << path;
}

TEST(PageServing, ScriptsOnlyFromThePageItself) {
  const std::string policy = kContentSecurityPolicy;
  // The semicolon is part of the check: a policy with a further source after 'self' would not
  // match.
  EXPECT_NE(policy.find("script-src 'self';"), std::string::npos);
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
  EXPECT_NE(policy.find("default-src 'self';"), std::string::npos);
  // "https:" would not trip this, since its s stands before the colon.
  EXPECT_EQ(policy.find("http:"), std::string::npos);
}

}  // namespace
}  // namespace quex
