/*
 * Checks that adding a stylesheet path puts a new one at the front of the list, and that a path
 * already there in other letter case or with other slashes leaves the list as it was.
 */
#include "dialogs/controls/model/StylesheetList.h"

#include <gtest/gtest.h>

TEST(StylesheetList, APathAlreadyListedInAnotherSpellingKeepsItsPlace) {
  struct Case {
    const char16_t* path;
    bool added;
  };
  const Case cases[] = {
      {u"C:/x/a.xsl", false},   // c:\x\A.XSL is there already
      {u"/data/b.XSL", false},  // /data/b.xsl
      {u"/data/c.xsl", true},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> list{u"/data/b.xsl", u"c:\\x\\A.XSL"};
    const std::vector<std::u16string> before = list;
    EXPECT_EQ(AddStylesheetToList(list, c.path), c.added);
    if (c.added) {
      ASSERT_EQ(list.size(), 3u);
      EXPECT_EQ(list.front(), c.path);
    } else {
      EXPECT_EQ(list, before);
    }
  }
  // The list is not cut.
  std::vector<std::u16string> many(30, u"");
  // The paths run from /sa0 to /sz0 and on to /sd1, so no two are equal.
  for (int i = 0; i < 30; ++i)
    many[i] = u"/s" + std::u16string(1, char16_t(u'a' + i % 26)) +
              std::u16string(1, char16_t(u'0' + i / 26));
  EXPECT_TRUE(AddStylesheetToList(many, u"/new.xsl"));
  EXPECT_EQ(many.size(), 31u);
}
