// The document grid: JSON and XML builds, the XML writer, paths, find,
// in-place edits with the JSON literal rules, and what XML input may not do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <xercesc/util/PlatformUtils.hpp>

#include "GridTestSupport.h"
#include "grid/docview/GridXMLWriter.h"
#include "grid/docview/LGridBoxXMLDataAccessor.h"
#include "json/JSONNode.h"

namespace {

// Google Test runs SetUp before the first test and TearDown after the last, so the pair brackets
// the whole run. Xerces needs Initialize before any other use of it, and Terminate only once its
// objects are gone.
class XMLLibrary : public ::testing::Environment {
public:
  void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
  void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
// The constant exists for its initializer: it registers the environment during static
// initialization, before the tests are run. Google Test takes ownership of the pointer, so nothing
// here deletes it.
const auto* const kXMLLibrary = ::testing::AddGlobalTestEnvironment(new XMLLibrary);

using gridtest::TestDocument;

std::u16string NameOf(LGridBox* box) {
  return box && box->Data() ? box->Data()->GetName() : u"<none>";
}

// A missing box, a box without data and an empty value all give an empty string, so a comparison
// proves that a box was found only when it expects some text.
std::u16string ValueOf(LGridBox* box) {
  std::u16string value;
  if (box && box->Data()) box->Data()->GetValueText(value);
  return value;
}

TEST(GridDocument, AJSONArrayGivesARootWithOneArrayBox) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"[1,2]"));
  EXPECT_EQ(doc.model.Format(), kGridFormatJSON);
  LGridBox* root = doc.grid.GetRoot();
  EXPECT_EQ(root->kind, kGridBoxRoot);
  ASSERT_EQ(root->children.size(), 1u);
  LGridBox* array = root->children[0];
  EXPECT_EQ(array->kind, kGridBoxArray);
  ASSERT_EQ(array->children.size(), 2u);
  std::u16string pointer;
  // Both path queries answer for the caret, so the box has to be selected before each of them. The
  // top array is the whole document, and its JSON Pointer is the empty string.
  doc.grid.SelectBox(array);
  ASSERT_TRUE(doc.model.GetJSONPointerAtCaret(pointer));
  EXPECT_EQ(pointer, u"");
  doc.grid.SelectBox(array->children[1]);
  ASSERT_TRUE(doc.model.GetJSONPointerAtCaret(pointer));
  EXPECT_EQ(pointer, u"/1");
  ASSERT_TRUE(doc.model.GetJSONPathAtCaret(pointer));
  EXPECT_EQ(pointer, u"[1]");
}

// Element a has an attribute, so its text becomes a second child box. Element b holds nothing but
// text and keeps it as its own value, outer blanks included.
TEST(GridDocument, XMLElementsKeepTextAsValueOrChild) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"<r>\n  <a x=\"1\">t</a>\n  <b>  x  </b>\n</r>"));
  EXPECT_EQ(doc.model.Format(), kGridFormatXML);
  LGridBox* r = doc.grid.GetRoot()->children.at(0);
  ASSERT_EQ(r->children.size(), 2u);  // white space between elements makes no box
  LGridBox* a = r->children[0];
  ASSERT_EQ(a->children.size(), 2u);
  // The attribute x comes first and reports subtype 2; the text "t" follows as subtype 3.
  EXPECT_EQ(a->children[0]->Data()->GetValueSubtype(), 2);
  EXPECT_EQ(a->children[1]->Data()->GetValueSubtype(), 3);
  EXPECT_EQ(ValueOf(a->children[1]), u"t");
  LGridBox* b = r->children[1];
  EXPECT_TRUE(b->children.empty());
  EXPECT_EQ(ValueOf(b), u"  x  ");
}

TEST(GridDocument, TheFirst5000BoxesStayOpen) {
  std::u16string text = u"[";
  // Only the first object goes without a leading comma, which gives [{"m":1},{"m":1},...].
  for (int i = 0; i < 3000; ++i) text += i ? u",{\"m\":1}" : u"{\"m\":1}";
  text += u"]";
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(text));
  LGridBox* array = doc.grid.GetRoot()->children[0];
  EXPECT_FALSE(array->collapsed);
  // Root, array, then two boxes per object: the 5,001st box is object 2499.
  EXPECT_FALSE(array->children[2497]->collapsed);
  // Object i is box number 2i + 3, counting the root as 1 and the array as 2. Object 2498 is box
  // 4,999 and its member box 5,000; object 2499 is 2 * 2499 + 3 = 5,001 and starts collapsed.
  EXPECT_TRUE(array->children[2499]->collapsed);
  EXPECT_TRUE(array->children[2999]->collapsed);
}

TEST(GridDocument, TheXMLWriterShapesTheText) {
  struct Case {
    const char16_t* input;
    const char16_t* output;
  };
  // Child elements and comments go on lines of their own, one tab per level, while an element with
  // only text stays on one line. After a last child that is a comment no line break follows, so
  // the end tag stands right behind it. Entities and CDATA sections keep the form they had in the
  // input.
  const Case cases[] = {
      {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\"><b>t</b></a>",
       u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\">\n\t<b>t</b>\n</a>"},
      {u"<a/>", u"<a/>"},
      {u"<a p=\"&quot;\" q=\"2\"/>", u"<a p=\"&quot;\" q=\"2\"/>"},
      {u"<a>&amp; &lt;</a>", u"<a>&amp; &lt;</a>"},
      {u"<a><![CDATA[& <]]></a>", u"<a><![CDATA[& <]]></a>"},
      {u"<a><!--\n  note  \n--></a>", u"<a>\n\t<!-- note --></a>"},
      {u"<!DOCTYPE a SYSTEM \"a.dtd\"><a/>", u"<!DOCTYPE a SYSTEM \"a.dtd\">\n<a/>"},
      {u"<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a/>",
       u"<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]>\n<a/>"},
      {u"<?pi data?><a/>", u"<?pi data?>\n<a/>"},
  };
  for (const Case& c : cases) {
    TestDocument doc;
    ASSERT_TRUE(doc.model.SetText(c.input)) << std::string(c.input, c.input + 3);
    // The writer runs before the text is asked for, so the check below also shows that writing
    // leaves the text that was read untouched.
    EXPECT_EQ(doc.Written(), c.output);
    // Until it is edited the grid gives back the text it was read from.
    EXPECT_EQ(doc.Text(), c.input);
  }
}

TEST(GridDocument, DoctypeKeepsExternalIdAndInternalSubset) {
  TestDocument doc;
  ASSERT_TRUE(
      doc.model.SetText(u"<!DOCTYPE a PUBLIC \"-//x\" \"a.dtd\" [<!ENTITY e \"v\">]><a>&e;</a>"));
  const std::u16string text = doc.Written();
  // The writer ends the DOCTYPE with a line break and this internal subset holds none, so the
  // first line is the whole declaration.
  EXPECT_EQ(text.substr(0, text.find(u'\n')),
            u"<!DOCTYPE a PUBLIC \"-//x\" \"a.dtd\" [<!ENTITY e \"v\">]>");
  // What the grid writes is XML again.
  TestDocument again;
  EXPECT_TRUE(again.model.SetText(text));
}

TEST(GridDocument, CDATAHoldingItsEndIsSplitAndReadsBackWhole) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"<a><![CDATA[x]]></a>"));
  LGridBox* cdata = doc.grid.GetRoot()->children[0]->children[0];
  // The value is set on the node directly, not through an editor, so the writer has to cope with
  // whatever it holds.
  cdata->Data()->SetValueText(u"a]]>b");
  const std::u16string text = doc.Written();
  // A CDATA section cannot contain "]]>". The writer closes the section after "]]" and opens
  // another that starts with ">", so the end mark never stands inside one section.
  EXPECT_EQ(text, u"<a><![CDATA[a]]]]><![CDATA[>b]]></a>");
  TestDocument again;
  ASSERT_TRUE(again.model.SetText(text));
  LGridBox* a = again.grid.GetRoot()->children[0];
  std::u16string joined;
  // The text may come back as more than one box, here "a]]" and ">b", so the values of the
  // children are joined before they are compared.
  for (LGridBox* child : a->children) joined += ValueOf(child);
  EXPECT_EQ(joined, u"a]]>b");
}

TEST(GridDocument, CommentsWithDoubleHyphensAreRefused) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"<a><!-- c --><?p d?></a>"));
  LGridBox* comment = doc.grid.GetRoot()->children[0]->children[0];
  LGridBox* pi = doc.grid.GetRoot()->children[0]->children[1];
  // XML allows no "--" inside a comment and no "?>" inside a processing instruction. Both pairs
  // deduce to the same type, box pointer and character pointer, which the braced list needs.
  for (auto [box, typed] : {std::pair{comment, u"x -- y"}, std::pair{pi, u"a ?> b"}}) {
    ASSERT_TRUE(doc.grid.BeginInPlaceEdit(box, kGridPartValue));
    doc.editors.Type(typed);
    doc.grid.EndInPlaceEdit(false);
  }
  // Each refused commit reports one problem, keeps the old value and adds no undo step.
  EXPECT_EQ(doc.problems.size(), 2u);
  EXPECT_EQ(doc.Written(), u"<a>\n\t<!-- c -->\n\t<?p d?></a>");
  EXPECT_FALSE(doc.grid.CanUndo());
}

TEST(GridDocument, PathsAddressBoxes) {
  TestDocument json;
  ASSERT_TRUE(json.model.SetText(u"{\"a\": [10, 20], \"0\": \"zero\", \"b~/\": 1}"));
  struct Case {
    const char16_t* pointer;
    const char16_t* name;  // null: nothing found
  };
  // Array items have an empty name, so "" means found and only null means not found. "/0" reaches
  // the member named "0" because the root is an object, "~0" and "~1" stand for "~" and "/", and
  // "/a/7" lies beyond the two items.
  const Case cases[] = {{u"/a/0", u""}, {u"#/a/0", u""},     {u"/a/x", nullptr},
                        {u"/0", u"0"},  {u"/b~0~1", u"b~/"}, {u"/a/7", nullptr}};
  for (const Case& c : cases) {
    // Without this a caret left by the case before could pass for the result of this one.
    json.grid.ClearSelection();
    const bool found = json.model.SelectBoxByPath(c.pointer);
    // Three characters stay inside even the shortest pointer, "/0", because its terminating zero
    // is the third.
    EXPECT_EQ(found, c.name != nullptr) << std::string(c.pointer, c.pointer + 3);
    if (found) {
      EXPECT_EQ(NameOf(json.model.GetCaretBox()), c.name);
    }
  }
  json.model.SelectBoxByPath(u"/a/1");
  EXPECT_EQ(ValueOf(json.model.GetCaretBox()), u"20");
  std::u16string path;
  ASSERT_TRUE(json.model.GetJSONPathAtCaret(path));
  // A member is written with a leading dot and an item in brackets, so the path of a member of the
  // root starts with a dot.
  EXPECT_EQ(path, u".a[1]");

  TestDocument xml;
  ASSERT_TRUE(
      xml.model.SetText(u"<doc><list><item id=\"1\">a</item><item id=\"2\">b</item></list></doc>"));
  // Positions count from 1. Position 0 and a step without a position both lead to the first item.
  for (auto [xpath, value] :
       {std::pair{u"doc/list/item[2]", u"b"}, std::pair{u"doc/list/item[0]", u"a"},
        std::pair{u"doc/list/item", u"a"}}) {
    ASSERT_TRUE(xml.model.SelectByXPath(xpath));
    LGridBox* item = xml.model.GetCaretBox();
    // An item holds its id attribute first and its text last, so the text is the last child.
    EXPECT_EQ(ValueOf(item->children.back()), value);
  }
  ASSERT_TRUE(xml.model.SelectByXPath(u"doc/list/item[2]"));
  ASSERT_TRUE(xml.model.GetXPathAtCaret(path));
  EXPECT_EQ(path, u"doc/list/item[2]");
  // The steps lead from doc to list, to the first item and to its id attribute. The path written
  // for it leaves out the position of the first item, whereas the second item has [2].
  xml.grid.SelectBox(xml.grid.GetRoot()->children[0]->children[0]->children[0]->children[0]);
  ASSERT_TRUE(xml.model.GetXPathAtCaret(path));
  EXPECT_EQ(path, u"doc/list/item/@id");
  // Each kind of path finds nothing in a document of the other format, though both name something
  // that exists there.
  EXPECT_FALSE(xml.model.SelectBoxByPath(u"/doc"));
  EXPECT_FALSE(json.model.SelectByXPath(u"a"));
}

TEST(GridDocument, FindStopsAtTheEndAndKeepsToTheEditedPart) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"alpha\": \"beta\", \"gamma\": \"alpha beta\"}"));
  int position = -1;
  // The search ignores case here: "ALPHA" stops at the name "alpha" and opens an editor on it.
  ASSERT_TRUE(doc.model.Find(u"ALPHA", false, false, false, 0, position));
  EXPECT_EQ(doc.grid.EditPart(), kGridPartName);
  // Continued from the name editor only names are searched: the value
  // "alpha beta" is passed over and the search ends.
  EXPECT_FALSE(doc.model.Find(u"alpha", false, false, true, 5, position));
  ASSERT_TRUE(doc.model.Find(u"beta", true, false, false, 0, position));
  EXPECT_EQ(doc.grid.EditPart(), kGridPartValue);
  // The search goes on from offset 4, the end of the first value "beta", so it moves to "alpha
  // beta", where the match starts at 6. The next call starts at 10, the end of that value, and
  // finds nothing more.
  ASSERT_TRUE(doc.model.Find(u"beta", true, false, true, 4, position));
  EXPECT_EQ(position, 6);
  EXPECT_FALSE(doc.model.Find(u"beta", true, false, true, 10, position));
}

TEST(GridDocument, EditsFollowTheJSONLiteralRules) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"n\": 1, \"b\": true, \"s\": \"x\", \"z\": null}"));
  struct Case {
    const char16_t* pointer;
    const char16_t* typed;
    const char16_t* written;
  };
  const Case cases[] = {
      {u"/n", u"2.5e3", u"2.5e3"},                       // a number stays a number
      {u"/n", u"hello", u"\"hello\""},                   // not a number: kept as a string
      {u"/b", u"maybe", u"\"maybe\""},                   // not a boolean: kept as a string
      {u"/s", u"a\"b\\c\r\nd", u"\"a\\\"b\\\\c\\nd\""},  // typed text is escaped
  };
  // The cases share one document and run in order: the second edit of /n starts from 2.5e3, and
  // each commit leaves an undo step that the end of the test relies on.
  for (const Case& c : cases) {
    LGridBox* box = doc.At(c.pointer);
    ASSERT_TRUE(doc.grid.BeginInPlaceEdit(box, kGridPartValue));
    doc.editors.Type(c.typed);
    doc.grid.EndInPlaceEdit(false);
    std::u16string text;
    // Written as if its parent were an array, the member gives its bare literal without its name.
    box->WriteJSON(text, 0, kGridBoxArray, true, u"");
    EXPECT_EQ(text, c.written);
  }
  // A null's value cannot be edited; its type can.
  EXPECT_FALSE(doc.grid.BeginInPlaceEdit(doc.At(u"/z"), kGridPartValue));
  // The type selector refuses a number for a text that is none.
  LGridBox* s = doc.At(u"/s");
  ASSERT_TRUE(doc.grid.BeginInPlaceEdit(s, kGridPartType));
  doc.editors.selection = 1;  // "#"
  doc.grid.EndInPlaceEdit(false);
  EXPECT_EQ(s->Data()->GetValueSubtype(), kJSONValueString);
  // Undo of a commit that changed the type restores value and type at once.
  LGridBox* n = doc.At(u"/n");
  // The three calls take back the edits of /s, /b and then "hello" in /n. Had the refused type
  // change left a step, the third call would only reach /b and /n would still hold "hello".
  doc.grid.Undo();
  doc.grid.Undo();
  doc.grid.Undo();
  std::u16string text;
  n->WriteJSON(text, 0, kGridBoxArray, true, u"");
  EXPECT_EQ(text, u"2.5e3");
}

TEST(GridDocument, UnchangedOrCancelledEditsMakeNoStep) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"v\": \"a\\nb\"}"));
  LGridBox* v = doc.At(u"/v");
  ASSERT_TRUE(doc.grid.BeginInPlaceEdit(v, kGridPartValue));
  // The editor shows the line feed of the value as CR LF. Committing the untouched text must still
  // count as no change, so the two forms of line break have to compare as equal.
  EXPECT_EQ(doc.editors.text, u"a\r\nb");
  doc.grid.EndInPlaceEdit(false);
  EXPECT_FALSE(doc.grid.CanUndo());
  ASSERT_TRUE(doc.grid.BeginInPlaceEdit(v, kGridPartValue));
  doc.editors.Type(u"changed");
  doc.grid.CancelInPlaceEdit();
  EXPECT_FALSE(doc.grid.CanUndo());
  EXPECT_EQ(doc.Text(u""), u"{\"v\": \"a\\nb\"}");
}

TEST(GridDocument, EnterCommitsTheEditAndNothingElse) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"a\": 1, \"l\": [\"x\"]}"));
  for (const char16_t* pointer : {u"/a", u"/l/0"}) {
    LGridBox* box = doc.At(pointer);
    ASSERT_TRUE(doc.grid.BeginInPlaceEdit(box, kGridPartValue));
    doc.editors.Type(u"5");
    doc.grid.OnEnterKey();
    EXPECT_FALSE(doc.grid.IsEditing());
    // The caret stays on the edited box; Enter neither moves on nor opens another editor.
    EXPECT_EQ(doc.model.GetCaretBox(), box);
    // A further Escape has nothing to cancel.
    doc.grid.CancelInPlaceEdit();
  }
  // The same typed 5 follows the type of each box: it stays a number in /a and a string in /l/0.
  // The later cancel does not take back what was committed.
  EXPECT_EQ(doc.Text(u""), u"{\"a\": 5, \"l\": [\"5\"]}");
}

TEST(GridDocument, AnUnfinishedNewBoxGoesAgain) {
  // Escape on the first editor of a new member, item or element, or a new
  // member committed without a name, leaves the document as it was.
  struct Case {
    const char16_t* text;
    const char16_t* select;
    int command;
    bool escape;  // else committed without typing a name
  };
  const Case cases[] = {
      {u"{\"a\": 1}", u"/a", 33057, true},
      {u"{\"a\": 1}", u"/a", 33057, false},
      {u"{\"l\": [1]}", u"/l/0", 33057, true},
      {u"{\"a\": 1}", u"/a", 33050, true},
  };
  for (const Case& c : cases) {
    // The index of the case comes from its address, so c has to be a reference into the array and
    // not a copy.
    SCOPED_TRACE(&c - cases);
    TestDocument doc;
    ASSERT_TRUE(doc.model.SetText(c.text));
    const std::u16string before = doc.Text(u"");
    doc.grid.SelectBox(doc.At(c.select));
    ASSERT_TRUE(doc.model.ExecuteViewCommand(c.command));
    // The command itself must open an editor on the new box, or there would be nothing for Escape
    // or Enter to act on.
    ASSERT_TRUE(doc.grid.IsEditing());
    if (c.escape)
      doc.grid.CancelInPlaceEdit();
    else
      doc.grid.OnEnterKey();
    EXPECT_FALSE(doc.grid.IsEditing());
    EXPECT_EQ(doc.Text(u""), before);
    EXPECT_FALSE(doc.grid.CanUndo());
    EXPECT_EQ(doc.notifications.back(), (TestDocument::Notification{true, false}));
  }
}

TEST(GridDocument, XMLNamesStayNamesAndAttributesStayUnique) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"<a x=\"1\" y=\"2\"><b>t</b></a>"));
  LGridBox* a = doc.grid.GetRoot()->children.front();
  LGridBox* y = a->children[1];
  LGridBox* b = a->children[2];
  struct Case {
    LGridBox* box;
    const char16_t* typed;
  };
  // Blanks alone and "!?" leave no usable name, and renaming y to x would give the element two
  // attributes x, which XML forbids. Each try reports a problem and records no undo step.
  for (const Case& c : {Case{b, u"  "}, Case{b, u"!?"}, Case{y, u"x"}}) {
    ASSERT_TRUE(doc.grid.BeginInPlaceEdit(c.box, kGridPartName));
    doc.editors.Type(c.typed);
    doc.grid.EndInPlaceEdit(false);
  }
  EXPECT_FALSE(doc.grid.CanUndo());
  EXPECT_EQ(doc.problems.size(), 3u);
  EXPECT_EQ(doc.Text(u""), u"<a x=\"1\" y=\"2\"><b>t</b></a>");
}

TEST(GridDocument, NamingANewMemberRecordsNoPointerUntilItHasItsName) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"{\"a\": 1}"));
  // At is called for its effect: it moves the caret to /a, which the append command works from.
  // The recorded selections are cleared after it so that "/a" is not among those checked below.
  doc.At(u"/a");
  doc.selections.clear();
  ASSERT_TRUE(doc.model.ExecuteViewCommand(33057));  // Append value
  ASSERT_TRUE(doc.grid.IsNamingNewBox());
  ASSERT_FALSE(doc.selections.empty());
  EXPECT_EQ(doc.selections.back(), u"<none>");
  doc.editors.Type(u"b");
  doc.grid.OnTabKey();  // the name is committed, the value editor opens
  EXPECT_FALSE(doc.grid.IsNamingNewBox());
  EXPECT_EQ(doc.grid.EditPart(), kGridPartValue);
  // The caret box is the same, but it gets a pointer only now that the name "b" is committed.
  EXPECT_EQ(doc.selections.back(), u"/b");
  // An editor opened on an existing name is no naming of a new box.
  doc.grid.CancelInPlaceEdit();
  ASSERT_TRUE(doc.grid.BeginInPlaceEdit(doc.At(u"/a"), kGridPartName));
  EXPECT_FALSE(doc.grid.IsNamingNewBox());
  EXPECT_EQ(doc.selections.back(), u"/a");
}

TEST(GridDocument, PageKeysInATallEditorMoveAClientHeightOfLines) {
  // 100 lines of 16 pixels in an editor of 1600, a client 400 high: 25 lines a page.
  struct Case {
    int line;
    bool down;
    int editorHeight;
    int expected;
  };
  const Case cases[] = {
      {10, true, 1600, 35},  {90, true, 1600, 99},  // at most the last line
      {40, false, 1600, 15}, {20, false, 1600, 0},  // at least the first
      {99, true, 1600, 99},                         // already at the end
      {10, true, 400, -1},   {10, false, 300, -1},  // an editor that fits pages itself
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LGridViewBase::EditorPageLine(c.line, 100, c.editorHeight, 400, c.down), c.expected)
        << "line " << c.line << (c.down ? " down" : " up") << " in " << c.editorHeight;
  }
  // Without lines there is no line height to divide by, so the answer is -1 even though the editor
  // is taller than the client.
  EXPECT_EQ(LGridViewBase::EditorPageLine(0, 0, 1600, 400, true), -1);
  // More lines than pixels still moves at least one line.
  EXPECT_EQ(LGridViewBase::EditorPageLine(0, 5000, 2000, 1, true), 1);
}

TEST(GridDocument, XMLRulesForNamesAndValues) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"<a><b>t</b><c><d/></c><!-- n --></a>"));
  LGridBox* a = doc.grid.GetRoot()->children[0];
  LGridBox* b = a->children[0];
  EXPECT_FALSE(doc.model.CanEdit(a->children[2], kGridPartName));  // a comment has no name
  bool allow = true;
  doc.model.ConfirmEdit(a->children[1], kGridPartValue, allow);
  EXPECT_FALSE(allow);  // an element with children gets no value
  // The flag is still false from the call before, so ConfirmEdit has to set it to true itself and
  // not merely leave it alone.
  doc.model.ConfirmEdit(b, kGridPartValue, allow);
  EXPECT_TRUE(allow);
  ASSERT_TRUE(doc.grid.BeginInPlaceEdit(b, kGridPartName));
  doc.editors.Type(u"new name");
  doc.grid.EndInPlaceEdit(false);
  // The blank is dropped and the rest kept, since a usable name remains; a text with nothing
  // usable in it is refused instead.
  EXPECT_EQ(NameOf(b), u"newname");
  EXPECT_EQ(doc.grid.UndoList().steps.size(), 2u);
}

TEST(GridDocument, PastedXMLNamingAnExternalEntityFetchesNothing) {
  const auto secret = std::filesystem::temp_directory_path() / "grid-entity-secret.txt";
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the paste could read it.
  std::ofstream(secret) << "SECRET-CONTENT";
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"<a><b/></a>"));
  doc.grid.SelectBox(doc.grid.GetRoot()->children[0]->children[0]);
  const std::string path = secret.string();
  const std::u16string text = u"<!DOCTYPE clipboard [<!ENTITY e SYSTEM \"file://" +
                              std::u16string(path.begin(), path.end()) +
                              u"\">]><clipboard><c>&e;</c></clipboard>";
  // The result is left unchecked: the paste may be refused or go through without the entity, as
  // long as the file's content does not appear in the document.
  doc.model.PasteText(text);
  EXPECT_EQ(doc.Text().find(u"SECRET"), std::u16string::npos);
  std::filesystem::remove(secret);
}

TEST(GridDocument, PastingAClipboardElementInsertsItsContent) {
  TestDocument doc;
  ASSERT_TRUE(doc.model.SetText(u"<r><x/></r>"));
  doc.grid.SelectBox(doc.grid.GetRoot()->children[0]->children[0]);
  // The clipboard element is only a wrapper: its two children replace the selected x, and it does
  // not enter the document itself.
  ASSERT_TRUE(doc.model.PasteText(u"<clipboard><a/><b/></clipboard>"));
  // Written in the style of the text around them: this one has no white space.
  EXPECT_EQ(doc.Text(), u"<r><a/><b/></r>");
  // The box is looked up from the root again because the paste has replaced the one selected
  // before.
  doc.grid.SelectBox(doc.grid.GetRoot()->children[0]->children[0]);
  // Copying puts the wrapper back and lays the result out with line breaks and tabs, although the
  // document itself has none.
  EXPECT_EQ(doc.model.CopySelectionAsXML(false), u"<clipboard>\n\t<a/>\n</clipboard>");
}

}  // namespace
