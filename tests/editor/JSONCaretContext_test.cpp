#include "editor/document/JSONCaretContext.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/document/JSONPointerAtCaret.h"
#include "editor/document/JSONSchemaKeywordHelp.h"
#include "foundation/StringConvert.h"
#include "json/JSONParseLevel.h"
#include "tests/editor/LexedText.h"

namespace {

// A text with '|' at the caret: the text without it and the caret position.
struct Marked {
  std::string text;
  std::int32_t caret;
};
Marked Mark(std::string text) {
  const std::size_t at = text.find('|');
  text.erase(at, 1);
  return {text, static_cast<std::int32_t>(at)};
}

LJSONCaretContext Scan(const LexedText& text, std::int32_t position) {
  LJSONCaretContext context;
  bool restarted = false;
  std::uint64_t now = 1000;
  ComputeJSONCaretContext(
      text, context, position, 1, [&] { return now; }, restarted, kCaretScanUnbounded);
  EXPECT_TRUE(restarted);
  EXPECT_TRUE(context.done);
  return context;
}

TEST(JSONCaretContext, ParentPathsOfCaretPositions) {
  struct Case {
    const char* text;
    const char* path;
  };
  const Case cases[] = {
      {"{\"a\": {\"b\": 1|}}", "{ a / { b"},
      // Compact text gives the same path.
      {"{\"a\":{\"b\":1|}}", "{ a / { b"},
      // After a comma at the top level the innermost object is not recorded.
      {"{\"a\": 1, |}", ""},
      {"[1, 2|]", ""},
      // An array on the way has no name.
      {"{\"a\": [1, {\"c\": tr|ue}]}", "{ a / [  / { c"},
      // Inside a name the scan starts at its end.
      {"{\"outer\": {\"na|me\": 1}}", "{ outer / { name"},
      // Braces inside strings do not count.
      {"{\"a\": {\"b\": \"x}{]\", \"c\": |1}}", "{ a / { c"},
      // A sibling object before the caret is passed over.
      {"{\"x\": {\"y\": 1}, \"a\": 2|}", "{ a"},
      {"{\n  \"a\": {\n    \"b\": [\n      1|\n    ]\n  }\n}", "{ a / { b"},
      // Names with letters outside ASCII are read back as text.
      {"{\"größe\": {\"ñ\": 1|}}", "{ größe / { ñ"},
  };
  for (const Case& c : cases) {
    const Marked m = Mark(c.text);
    const LexedText text(m.text);
    EXPECT_EQ(Utf16ToUtf8(BuildJSONParentPathText(Scan(text, m.caret))), c.path) << c.text;
  }
}

TEST(JSONCaretContext, EntriesCarryBracketDepthAndName) {
  const Marked m = Mark("{\"a\": {\"b\": 1|}}");
  const LJSONCaretContext context = Scan(LexedText(m.text), m.caret);
  ASSERT_EQ(context.entries.size(), 2u);
  EXPECT_EQ(context.entries[0].sequence, '{');
  EXPECT_EQ(context.entries[0].second, -1);
  EXPECT_EQ(context.entries[0].tagName.ToText(), u"b");
  EXPECT_EQ(context.entries[0].lexerStyle, 2u);
  EXPECT_EQ(context.entries[1].second, -2);
  EXPECT_EQ(context.InnermostName(), u"b");
}

TEST(JSONCaretContext, ScanRunsInSlicesAndRestartsOnChange) {
  // A caret deep in a long text: a step of 20 ms reads only part of it.
  std::string body = "{\"a\": [";
  for (int i = 0; i < 20000; ++i) body += "1, ";
  body += "{\"b\": 1}]}";
  const LexedText text(body);
  const std::int32_t caret = static_cast<std::int32_t>(text.Find("1}", 1));
  std::uint64_t now = 0;
  int reads = 0;
  // Every read of the clock moves it on by 1 ms.
  const LMillisecondClock clock = [&] {
    ++reads;
    return now++;
  };
  LJSONCaretContext context;
  bool restarted = false;
  ComputeJSONCaretContext(text, context, caret, 7, clock, restarted);
  EXPECT_TRUE(restarted);
  EXPECT_FALSE(context.done);
  EXPECT_GT(context.scanPosition, 0);
  const std::int32_t after = context.scanPosition;
  ComputeJSONCaretContext(text, context, caret, 7, clock, restarted);
  EXPECT_FALSE(restarted);
  EXPECT_LT(context.scanPosition, after);
  while (!context.done) ComputeJSONCaretContext(text, context, caret, 7, clock, restarted);
  EXPECT_EQ(Utf16ToUtf8(BuildJSONParentPathText(context)), "{ a / [  / { b");
  // A new content version starts again.
  ComputeJSONCaretContext(text, context, caret, 8, clock, restarted);
  EXPECT_TRUE(restarted);
  EXPECT_FALSE(context.done);
}

TEST(JSONCaretContext, AStepToTheInnermostEntryStopsThereAndTheScanGoesOnFromIt) {
  // Deep in a long text the innermost entry lies a few characters back.
  std::string body = "{\"a\": [";
  for (int i = 0; i < 20000; ++i) body += "1, ";
  body += "{\"b\": 1}]}";
  const struct {
    std::string text;
    std::int32_t caret;
  } cases[] = {
      {body, static_cast<std::int32_t>(body.rfind("1}"))},
      {Mark("{\"outer\": {\"na|me\": 1}}").text, Mark("{\"outer\": {\"na|me\": 1}}").caret},
      // No entry at all: the step scans to the start.
      {Mark("{\"a\": 1, |}").text, Mark("{\"a\": 1, |}").caret},
      {Mark("[1, {\"x\": [2|]}]").text, Mark("[1, {\"x\": [2|]}]").caret},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const LexedText text(c.text);
    const LJSONCaretContext whole = Scan(text, c.caret);
    LJSONCaretContext context;
    bool restarted = false;
    const LMillisecondClock clock = [] { return std::uint64_t{0}; };
    ComputeJSONCaretContext(text, context, c.caret, 1, clock, restarted, kCaretScanUnbounded,
                            kScanToInnermost);
    if (whole.entries.empty()) {
      EXPECT_TRUE(context.done);
    } else {
      EXPECT_EQ(context.entries.size(), 1u);
      EXPECT_EQ(context.InnermostName(), whole.InnermostName());
      EXPECT_GT(context.scanPosition, c.caret - 20);
    }
    // Later steps read on from there and end where one whole scan ends.
    ComputeJSONCaretContext(text, context, c.caret, 1, clock, restarted, kCaretScanUnbounded);
    EXPECT_FALSE(restarted);
    EXPECT_TRUE(context.done);
    EXPECT_EQ(BuildJSONParentPathText(context), BuildJSONParentPathText(whole));
    EXPECT_EQ(context.entries.size(), whole.entries.size());
  }
}

TEST(JSONCaretContext, ProgressTextAfter750Milliseconds) {
  std::u16string text = u"kept";
  // Not before 750 ms.
  EXPECT_FALSE(BuildCaretScanProgressText(0, 750, 900, 1000, text));
  EXPECT_EQ(text, u"kept");
  // After 750 ms with less than half done.
  ASSERT_TRUE(BuildCaretScanProgressText(0, 751, 750, 1000, text));
  EXPECT_EQ(text, u"Updating parent path 25% ...");
  // More than half done: only once 1000 ms passed.
  EXPECT_FALSE(BuildCaretScanProgressText(0, 900, 300, 1000, text));
  ASSERT_TRUE(BuildCaretScanProgressText(0, 1001, 300, 1000, text));
  EXPECT_EQ(text, u"Updating parent path 70% ...");
}

TEST(JSONPointerAtCaret, PointerWithAndWithoutAMemberName) {
  struct Case {
    const char* text;
    const char* pointer;
    std::uint8_t mode;
  };
  const Case cases[] = {
      // No member name before the caret: the value at the caret.
      {"[1,|2,3]", "/1", kJSONPathStylePointer},
      {"{\"a\": {\"b\": 1|}}", "/a/b", kJSONPathStylePointer},
      {"{\"a\": {\"b\": 1|}}", ".a.b", kJSONPathStyleDotted},
  };
  for (const Case& c : cases) {
    const Marked m = Mark(c.text);
    const LexedText text(m.text);
    std::u16string pointer = u"/stale", message;
    EXPECT_TRUE(
        FindJSONPointerAtCaret(text, Utf8ToUtf16(m.text), m.caret, c.mode, pointer, message))
        << c.text << " " << Utf16ToUtf8(message);
    EXPECT_EQ(Utf16ToUtf8(pointer), c.pointer) << c.text;
  }
  const LexedText text("[1,2,3]");
  std::u16string pointer = u"/stale", message;
  EXPECT_FALSE(
      FindJSONPointerAtCaret(text, u"[1,2,3]", -1, kJSONPathStylePointer, pointer, message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(pointer, u"/stale");
  const LexedText empty("");
  EXPECT_FALSE(FindJSONPointerAtCaret(empty, u"", 0, kJSONPathStylePointer, pointer, message));
  EXPECT_EQ(Utf16ToUtf8(message), "Unable to locate JSON pointer at line 1, position 0");
  EXPECT_EQ(pointer, u"/stale");
}

// The help of the keyword at the caret of a schema text.
std::u16string HelpAt(const char* marked, std::int32_t draft) {
  const Marked m = Mark(marked);
  const LexedText text(m.text, true);
  std::u16string help = u"unchanged";
  BuildJSONSchemaKeywordHelp(Scan(text, m.caret), help, draft);
  return help;
}

bool StartsWith(const std::u16string& text, std::string_view start) {
  return Utf16ToUtf8(text).rfind(start, 0) == 0;
}

TEST(JSONSchemaKeywordHelp, TextsFollowTheDraft) {
  struct Case {
    const char* keyword;
    std::int32_t draft;
    const char* start;  // null: no help
  };
  const Case cases[] = {
      {"id", 0, "The \"id\" keyword defines a URI for the schema"},
      {"$id", 4, "The \"id\" keyword defines a URI for the schema"},
      {"exclusiveMaximum", 0, "The value of \"exclusiveMaximum\" MUST be a boolean"},
      {"exclusiveMaximum", 1, "The value of \"exclusiveMaximum\" MUST be number"},
      {"exclusiveMaximum", 5, "The value of \"exclusiveMaximum\" MUST be number"},
      {"items", 0, "The value of \"items\" MUST be either a schema or array of schemas."},
      {"items", 3, "The value of \"items\" MUST be either a schema or array of schemas."},
      {"items", 4, "The value of \"items\" MUST be a valid JSON Schema."},
      {"items", 5, "The value of \"items\" MUST be a valid JSON Schema."},
      {"$recursiveRef", 3, "The value of the \"$recursiveRef\" property MUST be a string"},
      {"$recursiveRef", 4, nullptr},
      {"$recursiveRef", 5, nullptr},
      {"$dynamicRef", 3, nullptr},
      {"$dynamicRef", 4, "The \"$dynamicRef\" keyword"},
      {"$dynamicRef", 5, "The \"$dynamicRef\" keyword"},
      {"if", 1, nullptr},
      {"if", 2, "This keyword's value MUST be a valid JSON Schema."},
      {"dependencies", 4, "This keyword specifies rules"},
      {"definitions", 0, "This keyword's value MUST be an object."},
      {"additionalItems", 4, "The value of \"additionalItems\""},
      {"$ref", 2, "String holding a JSON pointer as reference to a schema."},
      {"description", 1, "Metadata keyword that can be used to decorate a user interface"},
      {"unknownKeyword", 4, nullptr},
  };
  for (const Case& c : cases) {
    std::u16string text;
    const bool found = FindJSONSchemaKeywordHelp(Utf8ToUtf16(c.keyword), c.draft, text);
    EXPECT_EQ(found, c.start != nullptr) << c.keyword << " " << c.draft;
    if (c.start) {
      EXPECT_TRUE(StartsWith(text, c.start)) << c.keyword << " " << c.draft;
    }
  }
  std::u16string id, dollarId;
  for (std::int32_t draft = 0; draft <= 5; ++draft) {
    ASSERT_TRUE(FindJSONSchemaKeywordHelp(u"id", draft, id));
    ASSERT_TRUE(FindJSONSchemaKeywordHelp(u"$id", draft, dollarId));
    EXPECT_EQ(id, dollarId);
  }
  std::u16string anchor, deprecated;
  ASSERT_TRUE(FindJSONSchemaKeywordHelp(u"$recursiveAnchor", 3, anchor));
  ASSERT_TRUE(FindJSONSchemaKeywordHelp(u"deprecated", 3, deprecated));
  const std::string end = "Omitting this keyword has the same behavior as a value of false.";
  EXPECT_TRUE(Utf16ToUtf8(anchor).ends_with(end));
  EXPECT_TRUE(Utf16ToUtf8(deprecated).ends_with(end));
  std::u16string minContains;
  ASSERT_TRUE(FindJSONSchemaKeywordHelp(u"minContains", 4, minContains));
  EXPECT_TRUE(Utf16ToUtf8(minContains).ends_with("has the same behavior as a value of 1."));
}

TEST(JSONSchemaKeywordHelp, HelpOfTheKeywordAtTheCaret) {
  // In the keyword's name, and in its value.
  EXPECT_TRUE(StartsWith(HelpAt("{\"ty|pe\": \"string\"}", 4), "The value of this keyword"));
  EXPECT_TRUE(StartsWith(HelpAt("{\"type\": \"str|ing\"}", 4), "The value of this keyword"));
  EXPECT_TRUE(StartsWith(HelpAt("{\"properties\": {\"a\": {\"items\": {|}}}}", 0),
                         "The value of \"items\""));
  // A property named like a keyword inside "properties" is no keyword.
  EXPECT_EQ(HelpAt("{\"properties\": {\"ty|pe\": {}}}", 4), u"unchanged");
  // No member at the caret.
  EXPECT_EQ(HelpAt("{|}", 4), u"unchanged");
}

}  // namespace
