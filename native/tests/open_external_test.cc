// The allow-list in front of the system's URL opener.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "open_external.hh"

namespace quex {
namespace {

// What `open_external` answered for `url` (its error, empty when it opened) and the addresses it
// handed to an opener that always succeeds.
struct Outcome {
  std::string error;
  std::vector<std::string> handed;
};

Outcome open_recorded(const std::string& url) {
  Outcome out;
  auto r = open_external(url, [&](const std::string& u) {
    out.handed.push_back(u);
    return std::optional<std::string>();
  });
  if (!r.ok()) out.error = r.error();
  return out;
}

TEST(OpenExternal, AllowListOnTheLowerCasedCopy) {
  struct Case {
    std::string url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.com/a", true},
      {"HtTp://x", true},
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
    const Outcome o = open_recorded(c.url);
    EXPECT_EQ(o.error, c.opened ? "" : "已阻止非白名单协议链接: " + c.url);
    EXPECT_EQ(o.handed.size(), c.opened ? 1u : 0u);
  }
}

// What the system opens is the address as parsed, so it names the site the reader was shown;
// text on which parsers disagree about the site is refused.
TEST(OpenExternal, HandsOverTheParsedAddress) {
  struct Case {
    std::string url;
    std::string handed;  // empty: refused
  };
  const Case cases[] = {
      {"HTTPS://Example.COM/Path/To?q=1#top", "https://Example.COM/Path/To?q=1#top"},
      {"https://bank.example.com@evil.example/x", "https://bank.example.com@evil.example/x"},
      {"https://b\xC3\xBC"
       "cher.example/\xC3\xA4 b",
       "https://xn--bcher-kva.example/%C3%A4%20b"},
      {"https://example.com/a%2", "https://example.com/a%2"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"mailto:a@b.example?subject=hi there", "mailto:a@b.example?subject=hi%20there"},
      {"https://bank.example.com\n\n\n@evil.example/x", ""},
      {"https://bank.example.com\t@evil.example/", ""},
      {"https://bank.example.com\\@evil.example/", ""},
      {"https://bank example.com/", ""},
      {"https://example.com/a\x01b", ""},
      {"mailto:a@b.example\r\nBcc: c@d.example", ""},
      {"http://", ""},
      {"https:///evil.example", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const Outcome o = open_recorded(c.url);
    if (c.handed.empty()) {
      EXPECT_TRUE(o.error.starts_with("已阻止无效链接: ")) << o.error;
      EXPECT_EQ(o.error.find('\n'), std::string::npos);
      EXPECT_TRUE(o.handed.empty());
    } else {
      EXPECT_EQ(o.error, "");
      EXPECT_EQ(o.handed, std::vector<std::string>{c.handed});
    }
  }
}

TEST(OpenExternal, OpenerFailureIsReported) {
  // This address passes the checks, so the error can only come from the callback, whose text is
  // put after the prefix.
  auto r = open_external("mailto:x@y", [](const std::string&) {
    return std::optional<std::string>("No application is registered as handling this file");
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "打开链接失败: No application is registered as handling this file");
}

}  // namespace
}  // namespace quex
