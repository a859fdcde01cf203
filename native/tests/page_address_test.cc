// Which addresses count as our page, and where the web view may go.
#include "page_address.hh"

#include <gtest/gtest.h>

namespace quex {
namespace {

TEST(PageAddress, OurPageWithOrWithoutAFragmentAndTheDiagramFrame) {
  struct Case {
    const char* uri;
    bool page;       // the bridge serves it
    bool navigable;  // the view may go there (without automation)
  };
  const Case cases[] = {
      {"quex://app/index.html", true, true},
      {"quex://app/index.html#chapter-2", true, true},
      {"quex://app/index.html#", true, true},
      {"quex://app/diagrams.html", false, true},
      {"quex://app/diagrams.html#x", false, false},
      {"quex://app/index.html?x=1", false, false},
      {"quex://app/index.htmlx", false, false},
      {"quex://app/", false, false},
      {"quex://app/other.html", false, false},
      {"quex://evil/index.html", false, false},
      {"https://example.org/quex://app/index.html", false, false},
      {"file:///home/user/index.html", false, false},
      {"about:blank", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_page_address(c.uri), c.page) << c.uri;
    EXPECT_EQ(navigation_allowed(c.uri, false), c.navigable) << c.uri;
  }
  // The driver's blank start page, under automation only.
  EXPECT_TRUE(navigation_allowed("about:blank", true));
  EXPECT_FALSE(navigation_allowed("about:srcdoc", true));
}

}  // namespace
}  // namespace quex
