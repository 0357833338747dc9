/*
 * Exercises three functions on schema references: splitting one into scheme, base and fragment,
 * decoding percent escapes, and joining a reference to the path or URL of its base document. Each
 * test feeds literal texts to one of them and compares the result exactly. The tests share no
 * state and can run in any order. A failing table row prints its input, which identifies the row.
 */
#include "jsonschema/model/SchemaURI.h"

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"
#include "foundation/URIText.h"

using namespace schema_test;

TEST(SchemaURITest, SplitURIWithRegexGivesTheReferencePieces) {
  // The cut is at the first '#', so "/abs/path.json#a#b" keeps "a#b" as its fragment. The base
  // still includes the scheme and the query. hasFragment separates "#", which has an empty
  // fragment, from "a.json", which has none.
  struct Case {
    const char* text;
    const char* scheme;
    const char* base;
    bool hasFragment;
    const char* fragment;
  } cases[] = {
      {"s.json?v=2#/a", "", "s.json?v=2", true, "/a"},
      {"#", "", "", true, ""},
      {"a.json", "", "a.json", false, ""},
      {"http://host:1234/p/q.json?x#frag", "http", "http://host:1234/p/q.json?x", true, "frag"},
      {"http://host/status?c=200#/a", "http", "http://host/status?c=200", true, "/a"},
      {"urn:uuid:1234#/defs", "urn", "urn:uuid:1234", true, "/defs"},
      {"/abs/path.json#a#b", "", "/abs/path.json", true, "a#b"},
      {"", "", "", false, ""},
  };
  for (const auto& c : cases) {
    // The outputs start with values no row expects, and the flag starts inverted, so a call that
    // leaves one of them unwritten fails the row.
    std::u16string scheme = u"?", base = u"?", fragment = u"?";
    bool hasFragment = !c.hasFragment;
    ASSERT_TRUE(SplitURIWithRegex(U(c.text), scheme, base, hasFragment, fragment)) << c.text;
    EXPECT_EQ(A(scheme), c.scheme) << c.text;
    EXPECT_EQ(A(base), c.base) << c.text;
    EXPECT_EQ(hasFragment, c.hasFragment) << c.text;
    EXPECT_EQ(A(fragment), c.fragment) << c.text;
  }
  // A line break in the fragment does not match: the outputs stay as they were.
  std::u16string scheme = u"s", base = u"b", fragment = u"f";
  bool hasFragment = false;
  // The call returns true even though nothing matched, so the return value alone does not show
  // whether the outputs were written.
  EXPECT_TRUE(SplitURIWithRegex(u"a.json#x\ny", scheme, base, hasFragment, fragment));
  EXPECT_EQ(base, u"b");
  EXPECT_EQ(fragment, u"f");
  // Lone surrogates are matched code unit by code unit.
  std::u16string odd = u"a";
  odd.push_back(static_cast<char16_t>(0xD800));
  odd += u"#/x";
  EXPECT_TRUE(SplitURIWithRegex(odd, scheme, base, hasFragment, fragment));
  EXPECT_EQ(fragment, u"/x");
}

TEST(SchemaURITest, PercentDecoding) {
  EXPECT_EQ(PercentDecodeURIText(u"#/definitions/a%20b"), u"#/definitions/a b");
  EXPECT_EQ(PercentDecodeURIText(u"%25"), u"%");
  // The two escapes are the UTF-8 bytes C3 and A9 of one character, so bytes are gathered before
  // they become text. Hex digits count in either case.
  EXPECT_EQ(PercentDecodeURIText(u"%c3%A9"), u"\u00e9");
  EXPECT_EQ(PercentDecodeURIText(u"100%"), u"100%");
  // A percent sign without two hex digits after it is kept as written, here both "%zz" and the
  // cut-off "%4".
  EXPECT_EQ(PercentDecodeURIText(u"%zz%4"), u"%zz%4");
  EXPECT_EQ(PercentDecodeURIText(u"\u00e9%41"), u"\u00e9A");
  EXPECT_EQ(PercentDecodeURIText(std::u16string(5000, u'a')).size(), 4167u);
}

TEST(SchemaURITest, JoiningKeepsTheRootOfPathsAndUrls) {
  // The reference replaces what follows the last slash of the base, and ".." then removes one
  // folder: "/home/u/s/main.json" with "../up.json" gives "/home/u/up.json". An absolute path or
  // URL as reference drops the base entirely. A host without a path gains the slash, and
  // backslashes come out as slashes.
  struct Case {
    const char* base;
    const char* reference;
    const char* joined;
  } cases[] = {
      {"/home/u/s/main.json", "other.json", "/home/u/s/other.json"},
      {"/home/u/s/main.json", "sub/leaf.json", "/home/u/s/sub/leaf.json"},
      {"/home/u/s/main.json", "../up.json", "/home/u/up.json"},
      {"/home/u/s/main.json", "/etc/abs.json", "/etc/abs.json"},
      {"/main.json", "x.json", "/x.json"},
      {"\\home\\u\\main.json", "x.json", "/home/u/x.json"},
      {"http://localhost:1234/draft2020-12/tree.json", "strict.json",
       "http://localhost:1234/draft2020-12/strict.json"},
      {"http://localhost:1234", "x.json", "http://localhost:1234/x.json"},
      {"http://x/a/", "b.json", "http://x/a/b.json"},
      {"http://x/a/b.json", "https://y/c.json", "https://y/c.json"},
      {"", "other.json", "other.json"},
      {"main.json", "other.json", "other.json"},
      {"dir/main.json", "other.json", "dir/other.json"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(A(JoinReferenceToBase(U(c.base), U(c.reference))), c.joined)
        << c.base << " + " << c.reference;
}
