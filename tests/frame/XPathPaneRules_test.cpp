/*
 * Checks the rules behind an XPath pane without opening a window: which entries a JSONPointer
 * query gives in each kind of view, which names are offered for an expression being typed, and how
 * many rows a list of entries takes. Each test is a table of cases run through one loop. The first
 * two pass a lambda where the rules would ask the document, so they also check whether it was
 * asked and, for the names, with which parent path. Nothing is shared between the tests.
 */
#include "frame/panes/XPathPaneRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/StringConvert.h"

namespace {

struct LEntryRow {
  std::int32_t kind;
  std::u16string text;
};

std::vector<LEntryRow> RowsOf(const std::vector<LXPathEntry>& entries) {
  std::vector<LEntryRow> rows;
  for (const LXPathEntry& e : entries) rows.push_back({e.kind, e.text});
  return rows;
}

TEST(XPathPaneRules, JSONPointerEntriesByViewKind) {
  const std::u16string unable = u"Unable to locate JSONPointer in document.";
  const struct {
    const char* name;
    int viewKind;
    bool onTyping;
    bool editing;
    LJSONPointerAnswer answer;
    // Whether the resolver lambda must run. Two large file cases expect false although their
    // answer says located: the rules must refuse before asking, so that answer never reaches the
    // rows.
    bool asked;
    std::vector<LEntryRow> rows;
  } cases[] = {
      {"text view, located",
       0,
       false,
       false,
       {true, 3, 5, u""},
       true,
       {{kXPathEntryInfo, u"JSONPointer located at Line 3, Pos 5"}}},
      {"text view, resolver's reason",
       0,
       false,
       false,
       {false, 0, 0, u"No member b"},
       true,
       {{kXPathEntryError, u"No member b"}}},
      {"grid view, located",
       2,
       false,
       false,
       {true, 0, 0, u""},
       true,
       {{kXPathEntryInfo, u"JSONPointer located"}}},
      {"schema view, not located",
       3,
       true,
       false,
       {false, 0, 0, u""},
       true,
       {{kXPathEntryError, unable}}},
      {"large file, on typing",
       1,
       true,
       false,
       {true, 0, 0, u""},
       false,
       {{kXPathEntryInfo, u"\"Evaluate on typing\" is not supported for Large File view."},
        {kXPathEntryError, unable}}},
      {"large file, editing",
       1,
       false,
       true,
       {true, 0, 0, u""},
       false,
       {{kXPathEntryError,
         u"Evaluation is not supported for Large File view while editing mode is active."},
        {kXPathEntryError, unable}}},
      {"large file, located",
       1,
       false,
       false,
       {true, 0, 0, u""},
       true,
       {{kXPathEntryInfo, u"JSONPointer located"}}},
  };
  for (const auto& c : cases) {
    bool asked = false;
    const std::vector<LEntryRow> rows =
        RowsOf(JSONPointerEntries(c.viewKind, c.onTyping, c.editing, [&] {
          asked = true;
          return c.answer;
        }));
    EXPECT_EQ(asked, c.asked) << c.name;
    // The loop below indexes both vectors with the same i, so a difference in size has to end the
    // test here.
    ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].kind, c.rows[i].kind) << c.name;
      EXPECT_EQ(Utf16ToUtf8(rows[i].text), Utf16ToUtf8(c.rows[i].text)) << c.name;
    }
  }
}

TEST(XPathPaneRules, NamesOfferedAfterASlash) {
  // The stored names are pointer tokens, still escaped and unsorted. Under "/a" the offer must be
  // sorted, hold "alpha" once, and show "a~1b" as "a/b" and "t~0x" as "t~x".
  const std::map<std::u16string, std::vector<std::u16string>> stored = {
      {u"/a", {u"zeta", u"alpha", u"a~1b", u"t~0x", u"alpha"}},
      {u"", {u"a", u"b"}},
  };
  std::vector<std::u16string> asked;
  auto lookup = [&](const std::u16string& parent) {
    asked.push_back(parent);
    auto found = stored.find(parent);
    // An unknown parent gives an empty list, which is how "/nothing/" comes to offer no names
    // although the lookup is called.
    return found == stored.end() ? std::vector<std::u16string>() : found->second;
  };
  const struct {
    const char16_t* expression;
    std::vector<std::u16string> names;
    // Length of the part after the last slash: "/a/al" splits into the parent "/a" and the typed
    // "al", so 2. The names are not narrowed by it; both "/a/" cases offer the same four.
    int typed;
  } cases[] = {
      {u"/a/", {u"a/b", u"alpha", u"t~x", u"zeta"}, 0},
      {u"/a/al", {u"a/b", u"alpha", u"t~x", u"zeta"}, 2},
      {u"/", {u"a", u"b"}, 0},
      {u"/nothing/", {}, 0},
      {u"abc", {}, 0},
      {u"", {}, 0},
  };
  for (const auto& c : cases) {
    const LXPathCompletion completion = XPathCompletionNames(c.expression, lookup);
    EXPECT_EQ(completion.names, c.names) << Utf16ToUtf8(c.expression);
    // The typed length is compared only where names are offered; without names the test leaves it
    // open.
    if (!c.names.empty()) {
      EXPECT_EQ(completion.typedLength, c.typed) << Utf16ToUtf8(c.expression);
    }
  }
  // Without a slash the document is not even asked.
  EXPECT_EQ(asked, (std::vector<std::u16string>{u"/a", u"/a", u"", u"/nothing"}));
}

TEST(XPathPaneRules, RowsStopAtTheLimit) {
  // One row for each entry up to 8001, then no more: 8001 entries still give 8001 rows, and so do
  // 8002 and 9001.
  const struct {
    std::size_t entries, rows;
  } cases[] = {{0, 0}, {1, 1}, {8000, 8000}, {8001, 8001}, {8002, 8001}, {9001, 8001}};
  for (const auto& c : cases) EXPECT_EQ(XPathRowCount(c.entries), c.rows) << c.entries;
  EXPECT_EQ(XPathEntryKindName(kXPathEntryNode), u"Node");
  EXPECT_EQ(XPathEntryKindName(kXPathEntryFunction), u"Function");
  EXPECT_EQ(XPathEntryKindName(kXPathEntryInfo), u"Info");
}

}  // namespace
