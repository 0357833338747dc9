// Edits of a JSON text through the grid and through patch operations (the
// road of "Apply" on a fix and of a patch step) change only the member they
// edit: every byte before and after it stays, in compact, 2-space, tab and
// CRLF files alike, and what is added follows the file's own style.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "GridTestSupport.h"
#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONNodeLayout.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"

namespace {

using gridtest::TestDocument;

// One document in four styles.
struct Style {
  const char* name;
  std::u16string text;
};

// The document of the compact style, spread over lines. Each line is its depth times the unit, the
// text and the newline, so with two spaces the item 1 stands after six. The closing brace ends
// with a newline too, which an edit must keep.
std::u16string Indented(const std::u16string& unit, const std::u16string& newline) {
  auto line = [&](int depth, const std::u16string& text) {
    std::u16string out;
    for (int i = 0; i < depth; ++i) out += unit;
    return out + text + newline;
  };
  return line(0, u"{") + line(1, u"\"a\": 1,") + line(1, u"\"b\": {") + line(2, u"\"c\": [") +
         line(3, u"1,") + line(3, u"2") + line(2, u"]") + line(1, u"},") +
         line(1, u"\"d\": \"x\"") + u"}" + newline;
}

// All styles hold the same data, so one expected document serves each edit. The regions are found
// by searching for names, digits and brackets: a new style must keep these, in the same order.
std::vector<Style> Styles() {
  return {
      {"compact", u"{\"a\":1,\"b\":{\"c\":[1,2]},\"d\":\"x\"}"},
      {"2-space", Indented(u"  ", u"\n")},
      {"tab", Indented(u"\t", u"\n")},
      {"CRLF", Indented(u"  ", u"\r\n")},
  };
}

// The part of `before` an edit may change, found by what surrounds it.
using Region = std::function<std::pair<size_t, size_t>(const std::u16string& before)>;

// The offset just behind the first `what` at or after `from`. The string has to occur there, as a
// miss is not checked.
size_t After(const std::u16string& text, const std::u16string& what, size_t from = 0) {
  return text.find(what, from) + what.size();
}

// An entry sets either `grid` or `patch` and leaves the other null; the test takes the grid road
// when `grid` is set.
struct Edit {
  const char* name;
  // Grid edits work on the boxes; the others run one patch operation.
  std::function<void(TestDocument&)> grid;
  const char16_t* patch;
  // Offsets into the text before the edit, the end not included. An equal start and end mean a
  // pure insertion, where no old byte may go.
  Region region;
  const char16_t* expected;  // the document afterwards, compact
};

std::vector<Edit> Edits() {
  return {
      {"grid value",
       [](TestDocument& doc) {
         ASSERT_TRUE(doc.grid.BeginInPlaceEdit(doc.At(u"/b/c/1"), kGridPartValue));
         doc.editors.Type(u"25");
         doc.grid.EndInPlaceEdit(false);
       },
       nullptr,
       [](const std::u16string& t) {
         // The only digit 2 in the document. In the compact text it is at 19, so the region is 19
         // to 20.
         const size_t two = t.find(u'2');
         return std::make_pair(two, two + 1);
       },
       u"{\"a\":1,\"b\":{\"c\":[1,25]},\"d\":\"x\"}"},
      {"grid name",
       [](TestDocument& doc) {
         ASSERT_TRUE(doc.grid.BeginInPlaceEdit(doc.At(u"/d"), kGridPartName));
         doc.editors.Type(u"renamed");
         doc.grid.EndInPlaceEdit(false);
       },
       nullptr,
       [](const std::u16string& t) {
         // Three characters, as the quotes belong to the name.
         const size_t d = t.find(u"\"d\"");
         return std::make_pair(d, d + 3);
       },
       u"{\"a\":1,\"b\":{\"c\":[1,2]},\"renamed\":\"x\"}"},
      {"grid delete",
       [](TestDocument& doc) {
         // "a" is the first member, so its comma and the white space before "b" go with it; the
         // region therefore starts right behind the opening brace.
         doc.grid.SelectBox(doc.At(u"/a"));
         doc.grid.DeleteSelection(true);
       },
       nullptr,
       // (The change may end on either side of the quote the two texts share.)
       [](const std::u16string& t) { return std::make_pair(size_t{1}, t.find(u"\"b\"") + 1); },
       u"{\"b\":{\"c\":[1,2]},\"d\":\"x\"}"},
      {"replace", nullptr, u"{\"op\": \"replace\", \"path\": \"/a\", \"value\": \"new\"}",
       [](const std::u16string& t) {
         // The search starts behind the name, so it finds the value of "a" and not the 1 in the
         // array.
         const size_t one = t.find(u'1', After(t, u"\"a\""));
         return std::make_pair(one, one + 1);
       },
       u"{\"a\":\"new\",\"b\":{\"c\":[1,2]},\"d\":\"x\"}"},
      {"remove", nullptr, u"{\"op\": \"remove\", \"path\": \"/b/c/0\"}",
       [](const std::u16string& t) { return std::make_pair(After(t, u"["), t.find(u'2')); },
       u"{\"a\":1,\"b\":{\"c\":[2]},\"d\":\"x\"}"},
      {"add member", nullptr, u"{\"op\": \"add\", \"path\": \"/b/x\", \"value\": {\"y\": [true]}}",
       [](const std::u16string& t) {
         // Behind the bracket that closes "c", the last member of "b": the comma and the new
         // member go in here and nothing old is replaced.
         const size_t end = After(t, u"]");
         return std::make_pair(end, end);
       },
       u"{\"a\":1,\"b\":{\"c\":[1,2],\"x\":{\"y\":[true]}},\"d\":\"x\"}"},
      {"add item", nullptr, u"{\"op\": \"add\", \"path\": \"/b/c/-\", \"value\": 3}",
       [](const std::u16string& t) {
         // The path ends in "-", the place after the last item, so the insertion point is right
         // behind the 2.
         const size_t end = t.find(u'2') + 1;
         return std::make_pair(end, end);
       },
       u"{\"a\":1,\"b\":{\"c\":[1,2,3]},\"d\":\"x\"}"},
  };
}

std::unique_ptr<LJSONNodeDoc> Parse(const std::u16string& text) {
  bool wellFormed = false;
  std::unique_ptr<LJSONNodeDoc> tree = ParseJSONTextToTree(text, true, wellFormed);
  // A tree made from a malformed text is dropped, so callers need only test for null. The move is
  // spelled out because a conditional expression would otherwise copy the pointer, which
  // unique_ptr forbids.
  return wellFormed ? std::move(tree) : nullptr;
}

// Runs one operation on a parsed text and writes it back by the recorded layout. An empty string
// stands for failure.
std::u16string Patched(const std::u16string& before, const char16_t* operationText) {
  std::unique_ptr<LJSONNodeDoc> operation = Parse(operationText);
  std::unique_ptr<LJSONNodeDoc> tree = Parse(before);
  if (!operation || !tree) return {};
  LJSONTextLayout layout;
  LJSONNode* root = tree.get();
  // Recorded before the patch, while the nodes still match the text they were parsed from.
  RecordJSONTreeLayout(layout, before, root, u"\t");
  int code = 0;
  std::u16string message;
  if (!ApplyJSONPatch(operation->GetChild(0), root, code, message)) return {};
  std::u16string after;
  WriteJSONTreeText(root, layout, u"\t", after);
  // The operation may put another node in place of the root. Then `tree` gives up its old pointer
  // without deleting it and the new root is deleted here; otherwise `tree` frees the root on
  // return.
  if (root != tree.get()) {
    tree.release();
    delete root;
  }
  return after;
}

TEST(GridTextKeeping, AnEditChangesOnlyTheBytesOfItsMember) {
  for (const Style& style : Styles()) {
    for (const Edit& edit : Edits()) {
      SCOPED_TRACE(std::string(style.name) + ", " + edit.name);
      const std::u16string& before = style.text;
      std::u16string after;
      if (edit.grid) {
        // A new document for each pair of style and edit, so no selection or undo step carries
        // over.
        TestDocument doc;
        ASSERT_TRUE(doc.model.SetText(before));
        edit.grid(doc);
        after = doc.Text();
      } else {
        after = Patched(before, edit.patch);
      }
      // The common start and end leave the change inside the member.
      size_t start = 0;
      while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
      size_t tail = 0;
      // The tail may not reach into the common start, or shared characters would count twice. For
      // 2 to 25 in the compact text the start is 20 (the 2 is shared) and the tail 11 of 31, so
      // the change sits at 20, inside 19 to 20.
      while (tail < before.size() - start && tail < after.size() - start &&
             before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
      const auto [from, to] = edit.region(before);
      EXPECT_GE(start, from) << Utf16ToUtf8(after);
      EXPECT_LE(before.size() - tail, to) << Utf16ToUtf8(after);
      // The document is what the edit makes of it, written in the file's style.
      std::unique_ptr<LJSONNodeDoc> got = Parse(after);
      std::unique_ptr<LJSONNodeDoc> expected = Parse(edit.expected);
      ASSERT_NE(got, nullptr) << Utf16ToUtf8(after);
      // Trees are compared, so white space plays no part here; the checks below look at the style.
      EXPECT_TRUE(got->IsEqualTo(expected.get())) << Utf16ToUtf8(after);
      const bool crlf = before.find(u"\r\n") != std::u16string::npos;
      // Each line feed must follow a carriage return in the CRLF file and must not in the others,
      // so one added line in the wrong style fails.
      for (size_t at = after.find(u'\n'); at != std::u16string::npos;
           at = after.find(u'\n', at + 1))
        EXPECT_EQ(crlf, at > 0 && after[at - 1] == u'\r') << Utf16ToUtf8(after);
      // The compact data has no blanks inside strings, so any blank found was added by the edit.
      if (before.find(u'\n') == std::u16string::npos) {
        EXPECT_EQ(after.find_first_of(u"\n\t "), std::u16string::npos) << Utf16ToUtf8(after);
      }
      // Both roads pass a tab as the indentation unit, yet a file without tabs must not get one:
      // its own style wins.
      if (before.find(u'\t') == std::u16string::npos) {
        EXPECT_EQ(after.find(u'\t'), std::u16string::npos) << Utf16ToUtf8(after);
      }
    }
  }
}

TEST(GridTextKeeping, UnchangedOrUndoneTextsKeepEveryByte) {
  for (const Style& style : Styles()) {
    SCOPED_TRACE(style.name);
    TestDocument doc;
    ASSERT_TRUE(doc.model.SetText(style.text));
    EXPECT_EQ(doc.Text(), style.text);
    // Two edits of different kinds, a rename and a deletion, each one undo step; hence the two
    // Undo calls below.
    ASSERT_TRUE(doc.grid.BeginInPlaceEdit(doc.At(u"/a"), kGridPartName));
    doc.editors.Type(u"z");
    doc.grid.EndInPlaceEdit(false);
    doc.grid.SelectBox(doc.At(u"/b/c/0"));
    doc.grid.DeleteSelection(true);
    EXPECT_NE(doc.Text(), style.text);
    doc.grid.Undo();
    doc.grid.Undo();
    EXPECT_EQ(doc.Text(), style.text);
  }
  // XML too, until it is edited.
  TestDocument xml;
  // The double space, the single quotes and the CRLF would be easily lost if the text were written
  // from the boxes.
  const std::u16string text = u"<?xml version='1.0'?>\r\n<a  x='1'>\r\n  <b/>\r\n</a>\r\n";
  ASSERT_TRUE(xml.model.SetText(text));
  EXPECT_EQ(xml.Text(), text);
}

TEST(GridTextKeeping, AMemberAddedToAnEmptyObjectIsIndentedAsTheFile) {
  TestDocument doc;
  // The empty object has no member to take an indentation from, so it must come from the rest of
  // the file: two levels of two spaces, with CRLF, and the closing brace on a line of its own.
  const std::u16string text = u"{\r\n  \"o\": {},\r\n  \"p\": 1\r\n}\r\n";
  ASSERT_TRUE(doc.model.SetText(text));
  doc.grid.SelectBox(doc.At(u"/o"));
  ASSERT_TRUE(doc.model.ExecuteViewCommand(33057));  // Append value
  ASSERT_TRUE(doc.grid.IsNamingNewBox());
  doc.editors.Type(u"n");
  doc.grid.EndInPlaceEdit(false);
  EXPECT_EQ(doc.Text(), u"{\r\n  \"o\": {\r\n    \"n\": \"\"\r\n  },\r\n  \"p\": 1\r\n}\r\n");
}

}  // namespace
