/*
 * Checks how patch operations become JSON text and how such text becomes operations again. The
 * helpers build an operation from four strings, write a list with WritePatchDocument and apply the
 * written text to a document through the JSON parser and ApplyJSONPatch. The tests cover the exact
 * text, the refusals with their messages, and the round trip. Values are kept as JSON text, while
 * op, path and from are plain characters that are escaped only on writing.
 */
#include "frame/panes/JSONPatchDocument.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/StringConvert.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"
#include "json/JSONPatch.h"
#include "json/SerializeJSONNode.h"

namespace {

LJSONPatchOperation Op(std::u16string op, std::u16string path, std::u16string from,
                       std::u16string value) {
  LJSONPatchOperation operation;
  operation.op = std::move(op);
  operation.path = std::move(path);
  operation.from = std::move(from);
  operation.value = std::move(value);
  return operation;
}

// A failed write is reported by a non-fatal check, because the fatal gtest macros need a function
// that returns void. The test then goes on with whatever text was left.
std::string Written(const std::vector<LJSONPatchOperation>& operations) {
  std::u16string text;
  std::u16string error;
  EXPECT_TRUE(WritePatchDocument(operations, text, error)) << Utf16ToUtf8(error);
  return Utf16ToUtf8(text);
}

// Applies every operation of a written patch to `document`, as the stepping does.
std::string AppliedTo(const std::string& patchText, const std::string& document) {
  bool wellFormed = false;
  auto patch = ParseJSONTextToTree(Utf8ToUtf16(patchText), false, wellFormed);
  EXPECT_TRUE(patch && wellFormed) << patchText;
  // The parsed tree wraps the document, so its first child is the array of operations. The pointer
  // belongs to patch, which must live until the loop ends.
  const LJSONNode* operations = patch->GetChild(0);
  // Ownership leaves the smart pointer here, so the tree is a raw pointer for the patch calls and
  // is deleted by hand once it has been serialized.
  LJSONNode* root = ParseJSONTextToTree(Utf8ToUtf16(document), false, wellFormed).release();
  for (std::size_t i = 0; i < operations->GetChildCount(); ++i) {
    int code = 0;
    std::u16string message;
    EXPECT_TRUE(ApplyJSONPatch(operations->GetChild(i), root, code, message))
        << Utf16ToUtf8(message);
  }
  std::u16string out;
  SerializeJSONNode(root, out, 0, u"");
  delete root;
  return Utf16ToUtf8(out);
}

// Fields an operation does not use are left out even if filled: remove loses its from and value,
// move its value. Blanks around a value are trimmed, so "  1\n" is written as 1, but line breaks
// inside it stay as typed. An empty path is still written, since in a JSON Pointer it means the
// whole document.
TEST(JSONPatchDocument, WritesOneOperationPerLineWithCRLF) {
  EXPECT_EQ(
      Written({Op(u"add", u"/a", u"", u"  1\n"), Op(u"remove", u"/b", u"/x", u"2"),
               Op(u"move", u"/c", u"/d", u"3"), Op(u"test", u"", u"", u"{\n\t\"k\": [1]\n}")}),
      "[\r\n"
      "  { \"op\": \"add\", \"path\": \"/a\", \"value\": 1 },\r\n"
      "  { \"op\": \"remove\", \"path\": \"/b\" },\r\n"
      "  { \"op\": \"move\", \"path\": \"/c\", \"from\": \"/d\" },\r\n"
      "  { \"op\": \"test\", \"path\": \"\", \"value\": {\n\t\"k\": [1]\n} }\r\n"
      "]\r\n");
}

TEST(JSONPatchDocument, RefusesWhatCannotBeWrittenNamingTheOperation) {
  struct Case {
    std::vector<LJSONPatchOperation> operations;
    const char* error;
  };
  // The messages count operations from 1. The second of two operations is named as 2 although the
  // first is in order, and a value of blanks and line breaks counts as missing.
  const Case cases[] = {
      {{}, "No JSONPatch operations are available."},
      {{Op(u"", u"/a", u"", u"1")}, "Operation 1 has no op value."},
      {{Op(u"move", u"/a", u"", u"")}, "Operation 1 requires a from pointer."},
      {{Op(u"remove", u"/a", u"", u""), Op(u"copy", u"/b", u"", u"")},
       "Operation 2 requires a from pointer."},
      {{Op(u"replace", u"/a", u"", u" \r\n ")}, "Operation 1 requires a JSON value."},
      // A value that would close the object and add an operation of its own.
      {{Op(u"add", u"/a", u"", u"1"),
        Op(u"add", u"/a", u"", u"1 }, { \"op\": \"remove\", \"path\": \"\"")},
       "The value of operation 2 is not one well-formed JSON value."},
      {{Op(u"test", u"/a", u"", u"1 2")},
       "The value of operation 1 is not one well-formed JSON value."},
      {{Op(u"add", u"/a", u"", u"{\"a\": }")},
       "The value of operation 1 is not one well-formed JSON value."},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that a refused write clears the text and leaves no half-written
    // patch behind.
    std::u16string text = u"old";
    std::u16string error;
    EXPECT_FALSE(WritePatchDocument(c.operations, text, error)) << c.error;
    EXPECT_EQ(Utf16ToUtf8(error), c.error);
    EXPECT_TRUE(text.empty());
  }
}

TEST(JSONPatchDocument, PointersAreWrittenAsTheirPlainCharacters) {
  // "&amp;" is what the user typed, not an entity; a quote and a backslash are escaped.
  const std::string patch =
      Written({Op(u"add", u"/a&amp;b", u"", u"1"), Op(u"add", u"/q\"uote\\", u"", u"2"),
               Op(u"copy", u"/c", u"/a&amp;b", u"")});
  EXPECT_NE(patch.find(R"("path": "/a&amp;b")"), std::string::npos) << patch;
  EXPECT_NE(patch.find(R"("path": "/q\"uote\\")"), std::string::npos) << patch;
  // The key keeps the characters as typed. If one step decoded them, the copy would look for a
  // different member and find nothing.
  EXPECT_EQ(AppliedTo(patch, "{}"), "{\n\"a&amp;b\": 1,\n\"q\\\"uote\\\\\": 2,\n\"c\": 1\n}");
}

TEST(JSONPatchDocument, ReadsOperationsAsThePaneShowsThem) {
  std::vector<LJSONPatchOperation> operations;
  std::u16string error;
  ASSERT_TRUE(
      ReadPatchDocument(uR"([
        {"path": "/a", "value": {"b": [1, "x"]}},
        {"op": "move", "path": "/q\"uote", "from": "/a&amp;b\u0041"},
        7,
        {"op": 5, "path": {"no": 1}, "value": "s\n"}
      ])",
                        operations, error))
      << Utf16ToUtf8(error);
  // The bare number 7 still yields an operation, so positions in the list match those in the
  // array.
  ASSERT_EQ(operations.size(), 4u);
  EXPECT_EQ(operations[0].op, u"replace");  // no "op"
  EXPECT_EQ(operations[0].path, u"/a");
  // The value is serialized anew with tabs, so the layout of the source text is not kept.
  EXPECT_EQ(operations[0].value, u"{\n\t\"b\": [\n\t\t1,\n\t\t\"x\"\n\t]\n}");
  EXPECT_EQ(operations[1].op, u"move");
  EXPECT_EQ(operations[1].path, u"/q\"uote");
  // The raw string hands the escape to the JSON parser unchanged, and the parser turns it into the
  // letter A.
  EXPECT_EQ(operations[1].from, u"/a&amp;bA");
  EXPECT_TRUE(operations[1].value.empty());
  EXPECT_EQ(operations[2].op, u"replace");  // not an object
  EXPECT_TRUE(operations[2].path.empty());
  EXPECT_EQ(operations[3].op, u"5");        // a scalar's text
  EXPECT_TRUE(operations[3].path.empty());  // an object leaves the field
  // A string value keeps its quotes and escapes because the field holds JSON text, which can be
  // written back as it is.
  EXPECT_EQ(operations[3].value, u"\"s\\n\"");
}

TEST(JSONPatchDocument, PathsSurviveLoadingAndSaving) {
  // Laid out just as the writer does it, so that saving can be compared character by character.
  // The ~1 in the from pointer must come back as it stands and not as a slash.
  const std::u16string original =
      u"[\r\n"
      u"  { \"op\": \"add\", \"path\": \"/a&amp;b\", \"value\": 1 },\r\n"
      u"  { \"op\": \"copy\", \"path\": \"/q\\\"uote\", \"from\": \"/x~1y\" }\r\n"
      u"]\r\n";
  std::vector<LJSONPatchOperation> operations;
  std::u16string error;
  ASSERT_TRUE(ReadPatchDocument(original, operations, error));
  EXPECT_EQ(operations[0].path, u"/a&amp;b");
  EXPECT_EQ(operations[1].path, u"/q\"uote");
  std::u16string saved;
  ASSERT_TRUE(WritePatchDocument(operations, saved, error));
  EXPECT_EQ(saved, original);
}

TEST(JSONPatchDocument, RefusesATextThatIsNoArrayAndKeepsTheList) {
  // The cases are an object, a cut-off array, an empty text and a string that merely looks like an
  // array. The list is filled first, to show that a failed read does not touch it.
  for (const char16_t* text : {u"{\"op\": \"add\"}", u"[1,", u"", u"\"[]\""}) {
    std::vector<LJSONPatchOperation> operations = {Op(u"add", u"/keep", u"", u"1")};
    std::u16string error;
    EXPECT_FALSE(ReadPatchDocument(text, operations, error));
    EXPECT_EQ(error, u"The JSONPatch document must be well-formed JSON with a top-level array.");
    ASSERT_EQ(operations.size(), 1u);
    EXPECT_EQ(operations[0].path, u"/keep");
  }
}

TEST(JSONPatchDocument, ValueColumnAndOpChoice) {
  // The ends are trimmed and each CR or LF becomes one blank, so the pair CRLF gives two; the tab
  // stays.
  EXPECT_EQ(PatchValueDisplayText(u"  {\r\n\t\"a\": 1\n}  "), u"{  \t\"a\": 1 }");
  const std::u16string forty(40, u'x');
  EXPECT_EQ(PatchValueDisplayText(forty), forty);
  // Forty characters are the limit. With 41, the text is cut to 37 and three dots bring it back to
  // 40.
  EXPECT_EQ(PatchValueDisplayText(forty + u"y"), std::u16string(37, u'x') + u"...");
  // The lookup ignores case, and an unknown name falls back to replace, which is also the op of a
  // new operation.
  EXPECT_EQ(kJSONPatchOpNames[JSONPatchOpIndex(u"MOVE")], u"move");
  EXPECT_EQ(kJSONPatchOpNames[JSONPatchOpIndex(u"frobnicate")], u"replace");
  LJSONPatchOperation fresh;
  EXPECT_EQ(fresh.op, u"replace");
  EXPECT_TRUE(fresh.path.empty() && fresh.from.empty() && fresh.value.empty() &&
              fresh.status.empty() && fresh.message.empty());
}

}  // namespace
