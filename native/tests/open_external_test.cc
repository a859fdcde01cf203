// The allow-list in front of the system's URL opener.
#include <gtest/gtest.h>

#include <vector>

#include "open_external.hh"

namespace quex {
namespace {

TEST(OpenExternal, AllowListOnTheLowerCasedCopy) {
  struct Case {
    std::string url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.com/a", true},
      {"HTTPS://Example.COM/Path/To", true},
      {"HtTp://x", true},
      {"http://", true},  // exactly seven bytes: handed over, the system decides
      {"mailto:someone@example.com", true},
      {"mailto:", true},
      {"MAILTO:X@Y", true},
      {"http:example.com", false},
      {"https:/", false},
      {"https:", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {" https://example.com", false},
      {"ftp://example.com", false},
      {"quex://app/index.html", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    std::vector<std::string> handed;
    auto r = open_external(c.url, [&](const std::string& u) {
      handed.push_back(u);
      return std::optional<std::string>();
    });
    if (c.opened) {
      EXPECT_TRUE(r.ok());
      ASSERT_EQ(handed.size(), 1u);
      EXPECT_EQ(handed[0], c.url);  // unchanged, capitals and all
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), "已阻止非白名单协议链接: " + c.url);
      EXPECT_TRUE(handed.empty());
    }
  }
}

TEST(OpenExternal, OpenerFailureIsReported) {
  auto r = open_external("mailto:x@y", [](const std::string&) {
    return std::optional<std::string>("No application is registered as handling this file");
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "打开链接失败: No application is registered as handling this file");
}

}  // namespace
}  // namespace quex
