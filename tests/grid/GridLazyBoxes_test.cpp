// The document grid of a large JSON text builds boxes for what it shows: a
// box that starts collapsed keeps its children in its node until something
// reaches them. Expanding, paths, search, selection and copying, edits and
// writing the text must still find every member.
#include <gtest/gtest.h>

#include <string>

#include "GridTestSupport.h"
#include "grid/docview/GridBuilders.h"

namespace {

using gridtest::TestDocument;

// An array of `count` records, one a line; record i holds a name, a number
// and a small array.
std::u16string Records(int count) {
  std::u16string text = u"[\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    const std::u16string number(n.begin(), n.end());
    text += u"  {\"name\": \"r" + number + u"\", \"n\": " + number + u", \"tags\": [\"a\", \"b\"]}";
    text += i + 1 < count ? u",\n" : u"\n";
  }
  return text + u"]\n";
}

std::u16string ValueOf(LGridBox* box) {
  std::u16string value;
  if (box && box->Data()) box->Data()->GetValueText(value);
  return value;
}

// The whole tree written without the text's layout.
std::u16string WrittenWhole(LGridBox* root) {
  std::u16string text;
  root->WriteJSON(text, 0, kGridBoxUnset, true, u"");
  return text;
}

// Boxes that exist now, the root included.
std::size_t BuiltBoxes(LGridBox* root) {
  std::size_t count = 0;
  std::vector<LGridBox*> pending{root};
  while (!pending.empty()) {
    LGridBox* box = pending.back();
    pending.pop_back();
    ++count;
    pending.insert(pending.end(), box->children.begin(), box->children.end());
  }
  return count;
}

constexpr int kRecords = 3000;

TEST(GridLazyBoxes, CollapsedRecordsWaitForTheirBoxesAndLayoutBuildsNone) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(Records(kRecords)));
  LGridBox* array = doc.grid.GetRoot()->children.at(0);
  ASSERT_EQ(array->children.size(), static_cast<std::size_t>(kRecords));
  // Root, array, then four boxes per record and two per tags array: past
  // 5,000 boxes (record 833) records start collapsed.
  LGridBox* open = array->children[800];
  EXPECT_FALSE(open->collapsed);
  EXPECT_EQ(open->children.size(), 3u);
  EXPECT_EQ(open->pendingChildren, 0u);
  for (int i : {840, 2999}) {
    LGridBox* record = array->children[i];
    EXPECT_TRUE(record->collapsed);
    EXPECT_TRUE(record->children.empty());
    EXPECT_EQ(record->pendingChildren, 3u);
    EXPECT_TRUE(record->HasChildren());
    EXPECT_EQ(record->ChildCount(), 3u);
  }
  const std::size_t built = BuiltBoxes(doc.grid.GetRoot());
  EXPECT_LT(built, 5000u + kRecords);
  // Laying out and painting at any scroll position builds nothing more.
  doc.grid.Relayout();
  for (int y : {0, 20000, doc.grid.GetRoot()->totalHeight - 100}) {
    doc.grid.SetScrollY(y);
    doc.grid.PaintTree(doc.canvas, false);
  }
  EXPECT_EQ(BuiltBoxes(doc.grid.GetRoot()), built);
  // The unchanged grid gives its text back byte for byte.
  EXPECT_EQ(doc.Text(), Records(kRecords));
}

TEST(GridLazyBoxes, EveryWayOfExpandingBuildsWhatAWholeBuildWouldHave) {
  // What the records hold, as a whole build makes them.
  TestDocument whole;
  std::uint64_t count = 0;
  LGridBox* eager = BuildJSONGridFromText(Records(kRecords), whole.grid, count, nullptr, false);
  ASSERT_NE(eager, nullptr);
  whole.grid.SetRoot(eager);
  const std::u16string expected = WrittenWhole(eager);

  struct Way {
    const char* name;
    bool deep;  // expands what the box holds as well
    void (*expand)(TestDocument&, LGridBox*);
  };
  const Way ways[] = {
      {"the box itself", false, [](TestDocument&, LGridBox* box) { box->ExpandFrom(false); }},
      {"the key +", true,
       [](TestDocument& doc, LGridBox* box) {
         doc.grid.SelectBox(box);
         doc.grid.OnKeyDown(LGridViewBase::kKeyAdd, false, false);
       }},
      {"its button", false,
       [](TestDocument& doc, LGridBox* box) {
         doc.grid.ScrollToBox(box, false, true);
         doc.grid.PaintTree(doc.canvas, false);
         const int x = box->x + box->buttonMargin + 1;
         const int y = box->y - doc.grid.ScrollY() + box->buttonMargin + 1;
         doc.grid.OnLeftButtonDown(x, y);
         doc.grid.OnLeftButtonUp(x, y, false, false);
       }},
      {"expanding all", true, [](TestDocument& doc, LGridBox*) { doc.model.ExpandAll(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    TestDocument doc;
    ASSERT_TRUE(doc.model.SetText(Records(kRecords)));
    doc.grid.Relayout();
    LGridBox* record = doc.grid.GetRoot()->children[0]->children[2000];
    ASSERT_EQ(record->pendingChildren, 3u);
    way.expand(doc, record);
    doc.grid.Relayout();
    EXPECT_FALSE(record->collapsed);
    EXPECT_EQ(record->pendingChildren, 0u);
    ASSERT_EQ(record->children.size(), 3u);
    EXPECT_EQ(ValueOf(record->children[0]), u"r2000");
    // Its tags array starts collapsed, as in a whole build, unless the
    // expansion was deep.
    LGridBox* tags = record->children[2];
    EXPECT_EQ(tags->collapsed, !way.deep);
    EXPECT_EQ(tags->children.size(), way.deep ? 2u : 0u);
    EXPECT_EQ(tags->ChildCount(), 2u);
    EXPECT_EQ(WrittenWhole(doc.grid.GetRoot()), expected);
    EXPECT_EQ(doc.Text(), Records(kRecords));
  }
}

TEST(GridLazyBoxes, PathsSearchAndCopyingReachBoxesNotYetBuilt) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(Records(kRecords)));
  LGridBox* record = doc.grid.GetRoot()->children[0]->children[2500];
  ASSERT_EQ(record->pendingChildren, 3u);

  // Copying a selected record that waits copies all of it.
  doc.grid.SelectBox(record);
  EXPECT_EQ(doc.model.CopyText(true, false, false),
            u"{\"name\":\"r2500\",\"n\":2500,\"tags\":[\"a\",\"b\"]}");

  // A pointer into a record that waits.
  LGridBox* tag = doc.At(u"/2600/tags/1");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(ValueOf(tag), u"b");
  std::u16string pointer;
  ASSERT_TRUE(doc.model.GetJSONPointerAtCaret(pointer));
  EXPECT_EQ(pointer, u"/2600/tags/1");

  // The search from the start finds a value inside a record that waits.
  doc.grid.ClearSelection();
  int position = -1;
  ASSERT_TRUE(doc.model.Find(u"r2999", true, false, false, 0, position));
  ASSERT_NE(doc.grid.EditBox(), nullptr);
  EXPECT_EQ(doc.grid.EditBox()->parent, doc.grid.GetRoot()->children[0]->children[2999]);
  EXPECT_FALSE(doc.grid.EditBox()->parent->collapsed);
  doc.grid.EndInPlaceEdit(false);
}

TEST(GridLazyBoxes, EditsNextToRecordsThatWaitChangeOnlyTheirOwnBytes) {
  TestDocument doc;
  const std::u16string text = Records(kRecords);
  ASSERT_TRUE(doc.model.SetText(text));
  // One value inside a record that waited, one record deleted while its
  // children wait.
  LGridBox* number = doc.At(u"/2700/n");
  ASSERT_NE(number, nullptr);
  ASSERT_TRUE(doc.grid.BeginInPlaceEdit(number, kGridPartValue));
  doc.editors.Type(u"-7");
  doc.grid.EndInPlaceEdit(false);
  LGridBox* gone = doc.grid.GetRoot()->children[0]->children[2800];
  ASSERT_EQ(gone->pendingChildren, 3u);
  doc.grid.SelectBox(gone);
  doc.grid.DeleteSelection(false);

  std::u16string expected = text;
  const std::u16string edited = u"\"n\": 2700,";
  expected.replace(expected.find(edited), edited.size(), u"\"n\": -7,");
  const std::u16string deleted =
      u"  {\"name\": \"r2800\", \"n\": 2800, \"tags\": [\"a\", \"b\"]},\n";
  expected.erase(expected.find(deleted), deleted.size());
  EXPECT_EQ(doc.Text(), expected);

  // Undone, the deleted record comes back with what it held.
  doc.grid.Undo();
  doc.grid.Undo();
  EXPECT_EQ(doc.Text(), text);
}

// Records on one line without blanks (the first with an empty object); from
// record 2000 on blanks of their own, and record 2500 the only container
// whose members stand on lines of their own.
std::u16string OddlyLaidOutRecords() {
  std::u16string text = u"[";
  for (int i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    const std::u16string number(n.begin(), n.end());
    if (i == 2500)
      text +=
          u"{\r\n    \"name\" : \"r2500\",\r\n    \"n\":2500,\r\n    \"tags\": [ \"a\" ,\"b\" "
          u"]\r\n  }";
    else if (i >= 2000)
      text +=
          u"{ \"name\" :\"r" + number + u"\" ,\"n\":  " + number + u", \"tags\":[ \"a\",\"b\"] }";
    else
      text += u"{\"name\":\"r" + number + u"\",\"n\":" + number + u",\"tags\":[\"a\",\"b\"]" +
              (i == 0 ? u",\"e\":{}}" : u"}");
    if (i + 1 < kRecords) text += u",";
  }
  return text + u"]";
}

TEST(GridLazyBoxes, RecordsThatWaitKeepTheirBytesAndLendTheTextItsStyle) {
  TestDocument doc;
  const std::u16string text = OddlyLaidOutRecords();
  ASSERT_TRUE(doc.model.SetText(text));
  ASSERT_EQ(doc.grid.GetRoot()->children[0]->children[2500]->pendingChildren, 3u);
  // (The texts are long: they are compared without printing them.)
  EXPECT_TRUE(doc.Text() == text);

  // Record 2500, not walked yet, sets the style of new members: CR LF and
  // units of two blanks (its members four blanks deep at depth one).
  doc.grid.SelectBox(doc.At(u"/0/e"));
  ASSERT_TRUE(doc.model.ExecuteViewCommand(33057));  // Append value
  ASSERT_TRUE(doc.grid.IsNamingNewBox());
  doc.editors.Type(u"x");
  doc.grid.EndInPlaceEdit(false);
  std::u16string expected = text;
  expected.replace(expected.find(u"\"e\":{}"), 6, u"\"e\":{\r\n      \"x\":\"\"\r\n    }");
  EXPECT_TRUE(doc.Text() == expected);

  // Values inside records whose boxes were built since (record 2100's tags
  // waited in turn) change only their own bytes.
  struct Edit {
    const char16_t* pointer;
    const char16_t* typed;
    const char16_t* before;
    const char16_t* after;
  };
  const Edit edits[] = {
      {u"/2500/n", u"-1", u"\"n\":2500,", u"\"n\":-1,"},
      {u"/2100/tags/1", u"c", u"\"r2100\" ,\"n\":  2100, \"tags\":[ \"a\",\"b\"]",
       u"\"r2100\" ,\"n\":  2100, \"tags\":[ \"a\",\"c\"]"},
  };
  for (const Edit& edit : edits) {
    LGridBox* box = doc.At(edit.pointer);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(doc.grid.BeginInPlaceEdit(box, kGridPartValue));
    doc.editors.Type(edit.typed);
    doc.grid.EndInPlaceEdit(false);
    const std::u16string before = edit.before;
    expected.replace(expected.find(before), before.size(), edit.after);
    EXPECT_TRUE(doc.Text() == expected) << "after edit " << &edit - edits;
  }
  while (doc.grid.UndoList().StepCount() > 0) doc.grid.Undo();
  EXPECT_TRUE(doc.Text() == text);
}

TEST(GridLazyBoxes, SearchFromInsideARecordGoesOnAfterIt) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(Records(kRecords)));
  // From a record's last value on the search climbs out of two containers
  // and goes into records that wait; beyond the last match it ends.
  LGridBox* from = doc.At(u"/2997/tags/1");
  ASSERT_NE(from, nullptr);
  int position = -1;
  ASSERT_TRUE(doc.model.Find(u"r299", true, false, true, 0, position));
  ASSERT_NE(doc.grid.EditBox(), nullptr);
  EXPECT_EQ(ValueOf(doc.grid.EditBox()), u"r2998");
  ASSERT_TRUE(doc.model.Find(u"r299", true, false, true, 5, position));
  EXPECT_EQ(ValueOf(doc.grid.EditBox()), u"r2999");
  EXPECT_FALSE(doc.model.Find(u"r299", true, false, true, 5, position));
}

// The member names inside records that wait are offered too, each once, in
// the order of the text.
class NamesGrid : public LGridViewBase {
public:
  using LGridViewBase::LGridViewBase;
  void OnNameCommitted(const std::u16string& name) override { names.push_back(name); }
  std::vector<std::u16string> names;
};

TEST(GridLazyBoxes, NamesInsideRecordsThatWaitAreOfferedOnce) {
  LGridDocumentModel model;
  NamesGrid grid(&model);
  gridtest::FakeCanvas canvas;
  grid.SetMeasuringCanvas(&canvas);
  model.Attach(&grid, nullptr);
  std::u16string text = Records(kRecords);
  text.insert(text.rfind(u'}'), u", \"last\\u0021\": {\"deep\": 1}");
  ASSERT_TRUE(model.SetText(text, u"\t"));
  EXPECT_EQ(grid.names, (std::vector<std::u16string>{u"name", u"n", u"tags", u"last!", u"deep"}));
}

}  // namespace
