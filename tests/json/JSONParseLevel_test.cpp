/*
 * Checks the path and pointer text built by the JSON sink base, and the helpers that escape, quote
 * and split JSON pointers. The path tests drive a small fixture that opens levels and counts items
 * the way a parse would, then compare the path built from that state. Names travel through a
 * pending slot that the next opened level takes over. The pointer tests go the other way,
 * consuming a string segment by segment and checking what remains, the decoded text and the array
 * index.
 */
#include "json/JSONParseLevel.h"

#include <gtest/gtest.h>

#include "foundation/StringConvert.h"
#include "json/JSONImplBase.h"

namespace {

// A sink base with levels opened by hand.
struct Levels : LJSON_ANTLR_ImplBase {
  LMemChunkBuffer buffer;
  Levels() : LJSON_ANTLR_ImplBase(&buffer) {}
  Levels& Object(const char16_t* name = nullptr) {
    if (name) {
      pendingName = name;
      hasPendingName = true;
    }
    // Counting comes before the push, so the new container is an item of the level around it, not
    // of itself: Array().Object() gives the object index 0 and the path "/0/x".
    CountContainerItem();
    PushObjectLevel();
    return *this;
  }
  Levels& Array(const char16_t* name = nullptr) {
    if (name) {
      pendingName = name;
      hasPendingName = true;
    }
    CountContainerItem();
    PushArrayLevel();
    return *this;
  }
  Levels& Dotted() {
    pathStyle = kJSONPathStyleDotted;
    return *this;
  }
  Levels& Item() {
    CountContainerItem();
    return *this;
  }
  std::string Path(const char16_t* name = u"", bool dropLast = false, bool quote = false) const {
    return Utf16ToUtf8(BuildCurrentPath(name, dropLast, quote));
  }
};

TEST(JSONPathTest, PointerPaths) {
  EXPECT_EQ(Levels().Object().Path(), "");
  EXPECT_EQ(Levels().Array().Path(), "");
  EXPECT_EQ(Levels().Object().Object(u"a").Path(u"b"), "/a/b");
  // The index is the item count less one: three items give 2.
  EXPECT_EQ(Levels().Array().Item().Item().Item().Path(), "/2");
  EXPECT_EQ(Levels().Array().Object().Path(u"x"), "/0/x");
  EXPECT_EQ(Levels().Object().Array(u"list").Item().Item().Item().Item().Path(), "/list/3");
  EXPECT_EQ(Levels().Object().Array(u"list").Object().Path(u"x"), "/list/0/x");
  EXPECT_EQ(Levels().Array().Array().Item().Item().Path(), "/0/1");
  // A name is not appended after an index.
  EXPECT_EQ(Levels().Object().Array(u"list").Item().Path(u"list"), "/list/0");
  EXPECT_EQ(Levels().Object().Path(u"a/b~c"), "/a~1b~0c");
  // Dropping the last level removes "a" but still appends the name passed in.
  EXPECT_EQ(Levels().Object().Object(u"a").Path(u"b", true), "/b");
  EXPECT_EQ(Levels().Object().Object(u"a").Path(u"b", false, true), "/\"a\"/\"b\"");
}

TEST(JSONPathTest, DottedPaths) {
  EXPECT_EQ(Levels().Dotted().Object().Object(u"a").Path(u"b"), ".a.b");
  EXPECT_EQ(Levels().Dotted().Array().Item().Item().Item().Path(), "[2]");
  EXPECT_EQ(Levels().Dotted().Array().Object().Path(u"x"), "[0].x");
  EXPECT_EQ(Levels().Dotted().Object().Path(u"has blank"), ".['has blank']");
}

TEST(JSONPathTest, LevelsTakeTheirNames) {
  Levels levels;
  levels.Array();
  EXPECT_EQ(levels.levels.back().name, u"array_element");
  EXPECT_EQ(levels.levels.back().hasName, 0);
  // Inside an array an unnamed container takes the array's name and counts as named, unlike the
  // array at the root.
  levels.Object();
  EXPECT_EQ(levels.levels.back().name, u"array_element");
  EXPECT_EQ(levels.levels.back().hasName, 1);
  levels.Array(u"inner");
  EXPECT_EQ(levels.levels.back().name, u"inner");
  EXPECT_FALSE(levels.hasPendingName);
  levels.levels.back().buffer.AppendString(u"kept");
  LJSONParseLevel copy = levels.levels.back();
  std::u16string text;
  copy.buffer.ToString(text, false);
  EXPECT_EQ(text, u"kept");
  levels.PopLevel();
  levels.PopLevel();
  levels.PopLevel();
  levels.PopLevel();  // nothing open: no effect
  EXPECT_TRUE(levels.levels.empty());
}

TEST(JSONPointerTextTest, EscapeAndQuote) {
  EXPECT_EQ(EscapeJSONPointerToken(u"a/b~c"), u"a~1b~0c");
  // The tilde of the input must itself be escaped; left as "~1" it would read back as a slash.
  EXPECT_EQ(EscapeJSONPointerToken(u"~1"), u"~01");
  EXPECT_EQ(EscapeJSONPointerToken(u""), u"");
  EXPECT_EQ(EscapeJSONPointerToken(u"//~"), u"~1~1~0");
  EXPECT_EQ(EscapeJSONPointerToken(u"plain name"), u"plain name");
  // Only the added token is escaped; the slashes already in the target stay separators.
  std::u16string appended = u"/x/";
  AppendEscapedJSONPointerToken(appended, u"a~/");
  EXPECT_EQ(appended, u"/x/a~0~1");
  EXPECT_EQ(QuoteJSONPathMemberName(u"plain"), u"plain");
  for (const char16_t* name : {u"a.b", u"a[0", u"@x", u"a:b", u"a,b", u"a b"})
    EXPECT_EQ(QuoteJSONPathMemberName(name), u"['" + std::u16string(name) + u"']");
}

TEST(JSONPointerTextTest, PopSegment) {
  std::u16string rest = u"#/a~1b/0/01/-1/~01";
  std::u16string segment;
  // A value no segment yields, so that the check after "#" proves the index was left untouched.
  int index = 42;
  ASSERT_TRUE(PopJSONPointerSegment(rest, segment, index));
  EXPECT_EQ(segment, u"#");
  EXPECT_EQ(index, 42);
  ASSERT_TRUE(PopJSONPointerSegment(rest, segment, index));
  EXPECT_EQ(segment, u"a/b");
  EXPECT_EQ(index, -1);
  ASSERT_TRUE(PopJSONPointerSegment(rest, segment, index));
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(PopJSONPointerSegment(rest, segment, index));
  EXPECT_EQ(segment, u"01");  // a leading zero makes no index
  EXPECT_EQ(index, -1);
  ASSERT_TRUE(PopJSONPointerSegment(rest, segment, index));
  EXPECT_EQ(segment, u"-1");
  EXPECT_EQ(index, -1);
  ASSERT_TRUE(PopJSONPointerSegment(rest, segment, index));
  // Decoding happens once: "~0" becomes "~" and the "1" after it stays, rather than "~1" turning
  // into a slash.
  EXPECT_EQ(segment, u"~1");
  EXPECT_EQ(rest, u"");
  EXPECT_FALSE(PopJSONPointerSegment(rest, segment, index));

  rest = u"/a~2/b";  // a bad escape ends the pointer
  EXPECT_FALSE(PopJSONPointerSegment(rest, segment, index));
  EXPECT_EQ(rest, u"");
  rest = u"no-slash";
  EXPECT_FALSE(PopJSONPointerSegment(rest, segment, index));
  EXPECT_EQ(rest, u"");
  // Two slashes in a row enclose an empty segment, which is valid and has no index.
  rest = u"/a//b";
  PopJSONPointerSegment(rest, segment, index);
  PopJSONPointerSegment(rest, segment, index);
  EXPECT_EQ(segment, u"");
  EXPECT_EQ(index, -1);
}

// This variant accepts text without a leading slash and reports the empty piece before one, so
// "/a/b" gives three segments. Escapes are still decoded.
TEST(JSONPointerTextTest, PopSegmentUnescaped) {
  const struct {
    const char16_t* pointer;
    std::vector<std::u16string> segments;
  } cases[] = {
      {u"/a/b", {u"", u"a", u"b"}},
      {u"a/b", {u"a", u"b"}},
      {u"#/x~1y", {u"#", u"", u"x/y"}},
  };
  for (const auto& c : cases) {
    std::u16string rest = c.pointer;
    std::vector<std::u16string> got;
    bool exhausted = false;
    // The call that sets exhausted also delivers the last segment, so it is stored before the flag
    // is tested.
    while (!exhausted) {
      std::u16string segment;
      int index = 0;
      PopJSONPointerSegmentUnescaped(rest, segment, index, exhausted);
      got.push_back(segment);
    }
    EXPECT_EQ(got, c.segments) << Utf16ToUtf8(c.pointer);
  }
  std::u16string rest = u"12";
  std::u16string segment;
  int index = 0;
  bool exhausted = false;
  PopJSONPointerSegmentUnescaped(rest, segment, index, exhausted);
  EXPECT_EQ(index, 12);
  EXPECT_TRUE(exhausted);
}

}  // namespace
