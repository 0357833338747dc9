#include "app/convert/ConvertCommandRules.h"

#include <gtest/gtest.h>

#include <string>

#include "app/QuorriAppApp.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"

namespace {

TEST(ConvertCommandRules, OutputNamesReplaceTheExtensionOrAppendTheirSuffix) {
  struct Case {
    std::u16string input, made, expected;
  };
  const Case cases[] = {
      {u"/d/big.json", ReformattedFileName(u"/d/big.json", true), u"/d/big pretty-print.json"},
      {u"/d/big.json", ReformattedFileName(u"/d/big.json", false), u"/d/big no whitespace.json"},
      {u"/d/in.json", PatchedFileName(u"/d/in.json"), u"/d/in-patched.json"},
      {u"/d/a.xml", ConvertedFileName(u"/d/a.xml", u".json"), u"/d/a.json"},
      {u"/d/b.txt", ConvertedFileName(u"/d/b.txt", u".json"), u"/d/b.json"},
      {u"/d/a.json", ConvertedFileName(u"/d/a.json", u".csv"), u"/d/a.csv"},
      {u"/d/a.json", ConvertedFileName(u"/d/a.json", u".xml"), u"/d/a.xml"},
      {u"data.json", ConvertedDocumentTitle(u"data.json", u".xml"), u"data.xml"},
      // An untitled document's name has no extension: the suffix follows it.
      {u"untitled", ConvertedDocumentTitle(u"untitled", u".xml"), u"untitled.xml"},
      {u"a.b.json", ConvertedDocumentTitle(u"a.b.json", u"-pointer-values.csv"),
       u"a.b-pointer-values.csv"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf16ToUtf8(c.made), Utf16ToUtf8(c.expected)) << Utf16ToUtf8(c.input);
}

TEST(ConvertCommandRules, PointerValueTableListsEveryValueInPointerOrder) {
  struct Case {
    const char16_t* json;
    const char* table;  // null: refused
  };
  const Case cases[] = {
      // The top-level object and the array have empty values; the ';' needs
      // no quoting with the tab separator.
      {u"{\"a\":[1,\"x;y\"]}", "\t\n/a\t\n/a/0\t1\n/a/1\tx;y\n"},
      // A value holding the separator is quoted.
      {u"{\"t\":\"p\\tq\"}", "\t\n/t\t\"p\tq\"\n"},
      // Leading zeros are accepted and listed as written.
      {u"{\"n\":007}", "\t\n/n\t007\n"},
      {u"{\"a\":", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    std::u16string table = u"stale";
    EXPECT_EQ(JSONPointerValueTable(c.json, table), c.table != nullptr) << Utf16ToUtf8(c.json);
    EXPECT_EQ(Utf16ToUtf8(table), c.table ? c.table : "") << Utf16ToUtf8(c.json);
  }

  // Code-unit order: /a/10 before /a/2; members in name order.
  std::u16string table;
  ASSERT_TRUE(JSONPointerValueTable(u"{\"b\":true,\"a\":[0,1,2,3,4,5,6,7,8,9,10,11]}", table));
  const std::string ordered = Utf16ToUtf8(table);
  EXPECT_LT(ordered.find("/a/10\t10\n"), ordered.find("/a/2\t2\n"));
  EXPECT_LT(ordered.find("/a/9\t9\n"), ordered.find("/b\ttrue\n"));
}

std::u16string FirstFinding(const LValidateResults& results) {
  return results.findings.empty() ? std::u16string() : results.findings.front()->description;
}

TEST(ConvertCommandRules, PatchFilesMustHoldATopLevelArray) {
  struct Case {
    const char16_t* patch;
    bool usable;
  };
  const Case cases[] = {
      {u"[]", true},
      {u"[{\"op\":\"add\",\"path\":\"/b\",\"value\":2}]", true},
      // A single operation object, not wrapped in an array, is refused.
      {u"{\"op\":\"add\",\"path\":\"/b\",\"value\":2}", false},
      {u"[{\"op\":", false},
      {u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseJSONPatchText(c.patch).operations != nullptr, c.usable) << Utf16ToUtf8(c.patch);
}

TEST(ConvertCommandRules, PatchIsAppliedWholeOrNotAtAll) {
  const LParsedJSONPatch patch = ParseJSONPatchText(
      u"[{\"op\":\"add\",\"path\":\"/b\",\"value\":2},"
      u"{\"op\":\"remove\",\"path\":\"/missing\"}]");
  ASSERT_NE(patch.operations, nullptr);
  LValidateResults results;
  std::u16string patched = u"untouched";
  // Operation 0 applies, operation 1 fails: index 1 is named and nothing
  // comes out.
  EXPECT_FALSE(ApplyJSONPatchToText(*patch.operations, u"{\"a\":1}", u"  ", patched, results));
  EXPECT_EQ(patched, u"untouched");
  ASSERT_EQ(results.GetCount(), 1u);
  EXPECT_EQ(results.GetErrorCount(), 1);
  EXPECT_EQ(Utf16ToUtf8(FirstFinding(results)).rfind("Unable to apply patch with index 1.\n", 0),
            0u)
      << Utf16ToUtf8(FirstFinding(results));

  // An empty patch leaves the target's text as it is.
  const LParsedJSONPatch empty = ParseJSONPatchText(u"[]");
  LValidateResults none;
  ASSERT_TRUE(ApplyJSONPatchToText(*empty.operations, u"{\"a\":[1,2]}", u"\t", patched, none));
  EXPECT_EQ(Utf16ToUtf8(patched), "{\"a\":[1,2]}");
  EXPECT_EQ(none.GetCount(), 0u);

  // An empty target is an empty document the operations fill.
  const LParsedJSONPatch fill =
      ParseJSONPatchText(u"[{\"op\":\"add\",\"path\":\"\",\"value\":{\"x\":true}}]");
  ASSERT_TRUE(ApplyJSONPatchToText(*fill.operations, u"", u" ", patched, none));
  EXPECT_EQ(Utf16ToUtf8(patched), "{\n \"x\": true\n}");
  // Empty objects and arrays are written as "{}" and "[]".
  const LParsedJSONPatch empties = ParseJSONPatchText(
      u"[{\"op\":\"add\",\"path\":\"/e\",\"value\":{}},"
      u"{\"op\":\"add\",\"path\":\"/l\",\"value\":[]}]");
  ASSERT_TRUE(ApplyJSONPatchToText(*empties.operations, u"{}", u" ", patched, none));
  EXPECT_EQ(Utf16ToUtf8(patched), "{\n \"e\": {},\n \"l\": []\n}");
  ASSERT_TRUE(ApplyJSONPatchToText(*empty.operations, u"[]", u" ", patched, none));
  EXPECT_EQ(Utf16ToUtf8(patched), "[]");

  // A target that is not well-formed, and one whose whole document goes.
  LValidateResults broken;
  EXPECT_FALSE(ApplyJSONPatchToText(*empty.operations, u"{\"a\":", u" ", patched, broken));
  EXPECT_EQ(Utf16ToUtf8(FirstFinding(broken)),
            "The JSON data file can't be parsed. Maybe the JSON is not well-formed.");
  const LParsedJSONPatch removeAll = ParseJSONPatchText(u"[{\"op\":\"remove\",\"path\":\"\"}]");
  LValidateResults removed;
  EXPECT_FALSE(ApplyJSONPatchToText(*removeAll.operations, u"{\"a\":1}", u" ", patched, removed));
  EXPECT_EQ(Utf16ToUtf8(FirstFinding(removed)).rfind("Unable to apply patch with index 0.", 0), 0u);
}

}  // namespace
