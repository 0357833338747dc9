// The box model: JSON output, pointer tokens, row heights with fake metrics,
// hit parts, and trees too deep for recursion.
#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "foundation/LMemChunkBuffer.h"
#include "grid/docview/GridXMLWriter.h"
#include "grid/docview/LGridBoxXMLDataAccessor.h"
#include "json/JSONNode.h"

namespace {

using gridtest::FakeCanvas;
using gridtest::TestDocument;

TEST(GridBoxes, WriteJSONGivesTheSixLinesAndTheCompactForm) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"a\": 1, \"b\": [true]}"));
  // A grid keeps the text it was read from; written afresh it has six lines.
  EXPECT_EQ(doc.Text(), u"{\"a\": 1, \"b\": [true]}");
  // Text() gives back the source as it was typed, while Written() lays it out anew, here with tabs
  // and below with two spaces. The compact form ignores the indent text it is given.
  EXPECT_EQ(doc.Written(), u"{\n\t\"a\": 1,\n\t\"b\": [\n\t\ttrue\n\t]\n}");
  std::u16string compact;
  doc.grid.GetRoot()->WriteJSON(compact, 0, kGridBoxUnset, true, u"\t");
  EXPECT_EQ(compact, u"{\"a\":1,\"b\":[true]}");
  EXPECT_EQ(doc.Written(u"  "), u"{\n  \"a\": 1,\n  \"b\": [\n    true\n  ]\n}");
}

TEST(GridBoxes, JSONTextThroughTheGridKeepsEveryEscape) {
  TestDocument doc;
  const std::u16string text =
      u"{\n\t\"na\\\"me\\\\\": \"http:\\/\\/x\\u0041\\n\\t\",\n\t\"n\": -1.5e3,\n\t\"z\": null\n}";
  ASSERT_TRUE(doc.model.SetText(text));
  EXPECT_EQ(doc.Text(), text);
}

TEST(GridBoxes, PointerTokensEscapeTildeFirstThenSlash) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"x/y~z\": 1, \"list\": [5, 6]}"));
  LGridBox* top = doc.grid.GetRoot()->children.front();
  // "x/y~z" becomes "x~1y~0z". Were the slash replaced first, the tilde of its "~1" would be
  // escaped again and give "x~01y~0z".
  EXPECT_EQ(top->children[0]->GetPointerToken(), u"x~1y~0z");
  // An array element has no name, so its token is its index from zero.
  EXPECT_EQ(top->children[1]->children[1]->GetPointerToken(), u"1");
}

TEST(GridBoxes, RowHeightsFollowTheMeasuredText) {
  LGridViewBase grid(nullptr);
  FakeCanvas canvas;
  auto* box = new LGridBox(&grid);
  box->kind = kGridBoxValue;
  auto node = CreateJSONValueNode(kJSONValueString, u"v");
  box->SetAccessor(node.release());
  // The box takes over the released node and frees it, so deleting the box at the end is enough.
  box->ownsNode = true;
  struct Case {
    std::u16string value;
    int width;
    int expected;
  };
  // 10 characters a line at 80 pixels; 16-pixel lines in 18-pixel rows.
  const Case cases[] = {{u"", 80, 18},
                        {u"short", 80, 18},
                        {u"aaaaaaaaaabbbbbbbbbbcccccccccc", 80, 18 + 48 - 12},
                        {u"a\nb", 80, 18 + 32 - 14}};
  // One box is measured again for each value. Empty and short texts keep the plain 18-pixel row;
  // thirty characters wrap into three lines and give 18 + 48 - 12 = 54; a line break makes two
  // lines and gives 18 + 32 - 14 = 36.
  for (const Case& c : cases) {
    box->Data()->SetValueText(c.value.c_str());
    EXPECT_EQ(box->MeasureHeight(c.width, 18, nullptr, nullptr, canvas), c.expected)
        << std::string(c.value.begin(), c.value.end());
  }
  delete box;
}

TEST(GridBoxes, ButtonSidesAreOddAndGapsFollowContainers) {
  for (auto [rowText, button] : {std::pair{16, 9}, std::pair{18, 11}}) {
    TestDocument doc;
    doc.grid.SetTextHeight(rowText);  // row heights 18 and 19
    ASSERT_TRUE(doc.model.SetText(u"[{\"a\": 1}, {\"b\": 2}]"));
    LGridBox* array = doc.grid.GetRoot()->children.front();
    EXPECT_EQ(array->buttonSize, button);
    // With 18-pixel rows the first object is 2 * 18 + 3 = 39 high and the last 36; with 19-pixel
    // rows they are 41 and 38. Each has one row for itself and one for its member.
    const int row = doc.grid.RowHeight();
    // The first object adds a 3-pixel gap, the last one none.
    EXPECT_EQ(array->children[0]->totalHeight, 2 * row + 3);
    EXPECT_EQ(array->children[1]->totalHeight, 2 * row);
  }
}

TEST(GridBoxes, CollapsedContainerSkipsItsChildrenInHitTests) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"a\": {\"b\": 1}, \"c\": 2}"));
  // The root holds the outermost object, whose first child is a.
  LGridBox* a = doc.grid.GetRoot()->children.front()->children.front();
  const int row = doc.grid.RowHeight();
  int part = 0;
  int drag = 0;
  // The value of b, one row below a.
  EXPECT_EQ(doc.grid.BoxAt(500, a->y + row + 2, part, drag), a->children.front());
  EXPECT_EQ(part, kGridPartValue);
  // Just inside the button's margin the hit belongs to the container itself and reports its
  // button.
  EXPECT_EQ(doc.grid.BoxAt(a->x + a->buttonMargin + 1, a->y + a->buttonMargin + 1, part, drag), a);
  EXPECT_EQ(part, kGridPartButton);
  // The flag alone moves nothing; positions are computed by Relayout, so a hit test before it
  // would still use the old ones.
  a->collapsed = true;
  doc.grid.Relayout();
  // The row below a now belongs to c.
  LGridBox* c = doc.grid.GetRoot()->children.front()->children.back();
  EXPECT_EQ(doc.grid.BoxAt(500, a->y + row + 5, part, drag), c);
}

TEST(GridBoxes, FindTextWithWholeWords) {
  LGridViewBase grid(nullptr);
  LGridBox box(&grid);
  auto* node = new LGridBoxXMLDataAccessor;
  node->SetValueText(u"user id");
  box.SetAccessor(node);
  box.ownsNode = true;
  int position = 0;
  int part = 0;
  EXPECT_TRUE(box.FindText(u"id", true, true, position, part));
  // The offset of the match: "user " takes five characters.
  EXPECT_EQ(position, 5);
  EXPECT_EQ(part, kGridPartValue);
  node->SetValueText(u"identity");
  // The first search has written to both variables, so they are set back before the next one. In
  // "identity" the letters occur only as part of a longer word, which must not count.
  position = 0;
  part = 0;
  EXPECT_FALSE(box.FindText(u"id", true, true, position, part));
}

// A chain of boxes far deeper than any thread's stack could recurse.
LGridBox* DeepChain(LGridViewBase& grid, int depth, bool xml) {
  // Builds the root and below it one box per level, each the only child of the one above. The loop
  // links the boxes by hand, and the caller passes the root on to a grid.
  auto* root = new LGridBox(&grid);
  root->kind = kGridBoxRoot;
  LGridBox* parent = root;
  for (int i = 0; i < depth; ++i) {
    auto* box = new LGridBox(&grid);
    box->kind = xml ? kGridBoxObject : kGridBoxArray;
    if (xml) {
      auto* node = new LGridBoxXMLDataAccessor;
      node->AssignValueSubtype(1);
      node->SetName(u"e");
      box->SetAccessor(node);
    } else {
      box->SetAccessor(CreateJSONNode(kJSONNodeKindArray).release());
    }
    box->ownsNode = true;
    // Both directions are needed: layout and writing go down through children, while a path is
    // found by climbing through parent.
    box->parent = parent;
    parent->children.push_back(box);
    parent = box;
  }
  return root;
}

TEST(GridBoxes, VeryDeepTreesLayOutWriteAndGoWithoutRecursion) {
  // XML indents with a tab per level, so its chain is shorter: the text
  // grows with the square of the depth.
  for (bool xml : {false, true}) {
    // With one tab per level, the opening lines of 3000 levels alone hold 3000 * 2999 / 2, about
    // 4.5 million tabs; 200000 levels would need some 20 billion.
    const int kDepth = xml ? 3000 : 200000;
    TestDocument doc;
    doc.model.SetFormat(xml ? kGridFormatXML : kGridFormatJSON);
    doc.grid.SetRoot(DeepChain(doc.grid, kDepth, xml));
    // Each box takes one row and the root adds none, so the height is simply the depth times the
    // row height.
    EXPECT_EQ(doc.grid.GetRoot()->totalHeight, kDepth * doc.grid.RowHeight());
    LMemChunkBuffer buffer;
    // The empty indent keeps the JSON text linear in the depth, with each bracket at the start of
    // its line. XML still indents with tabs, as the check of its first characters shows.
    doc.model.GetTextBuffer(buffer, u"");
    std::u16string text;
    doc.model.GetText(text, u"");
    EXPECT_GT(text.size(), static_cast<size_t>(2 * kDepth));
    if (!xml) {
      EXPECT_EQ(text.substr(0, 4), u"[\n[\n");
    } else {
      EXPECT_EQ(text.substr(0, 5), u"<e>\n\t");
    }
    std::u16string pointer;
    LGridBox* deepest = doc.grid.GetRoot();
    while (deepest->HasChildren()) deepest = deepest->children.front();
    // The path is asked for at the caret, so the deepest box is selected first; finding its path
    // then covers every level of the chain.
    doc.grid.SelectBox(deepest);
    EXPECT_TRUE(xml ? doc.model.GetXPathAtCaret(pointer)
                    : doc.model.GetJSONPointerAtCaret(pointer));
  }
}

TEST(GridBoxes, TypeLabelsAndTypeChoices) {
  LGridBoxXMLDataAccessor xml;
  EXPECT_EQ(xml.GetTypeLetter(), u"");
  xml.AssignValueSubtype(2);
  EXPECT_EQ(xml.GetTypeLetter(), u"Attr");
  // Choices and stored subtypes are numbered differently: choice 3 is stored as 4. A choice out of
  // range gives -1 here, but 0 for the JSON node below.
  EXPECT_EQ(xml.SetSubtypeFromChoice(3), 4);
  EXPECT_EQ(xml.GetTypeLetter(), u"CData");
  EXPECT_EQ(xml.SetSubtypeFromChoice(9), -1);
  auto json = CreateJSONValueNode(kJSONValueString, nullptr);
  EXPECT_EQ(json->SetSubtypeFromChoice(3), kJSONValueNull);
  EXPECT_EQ(json->GetTypeLetter(), u"0");
  EXPECT_EQ(json->SetSubtypeFromChoice(9), 0);
}

TEST(GridBoxes, XMLValueChangesTellTheBoxEveryTime) {
  struct Counter : LGridBoxDataAccessorEvents {
    void OnDataChanged() override { ++count; }
    int count = 0;
  } counter;
  LGridBoxXMLDataAccessor node;
  // The node keeps a pointer to the counter, which is declared before it and so outlives it.
  node.AttachBox(&counter);
  node.SetValueText(u"a");
  node.SetValueText(u"a");
  node.SetName(u"n");
  node.AssignValueSubtype(3);
  // Both value changes count, even the second with the same text; the name and the subtype raise
  // nothing.
  EXPECT_EQ(counter.count, 2);
  EXPECT_FALSE(LGridBoxXMLDataAccessor().HasValue());
  // A single space is already a value; only a node that was never given one reports none here.
  node.SetValueText(u" ");
  EXPECT_TRUE(node.HasValue());
}

}  // namespace
