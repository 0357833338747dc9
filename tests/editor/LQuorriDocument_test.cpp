/*
 * These tests drive LQuorriDocument through a DocumentFixture with fake views and a fake host,
 * covering view switches, the modified state, format detection and stored file associations. A
 * typical test opens a text or switches to a first view, acts on the document or directly on a
 * fake view, then compares the document's state with what the fakes hold. SwitchView gets false as
 * its second argument while the document has no view yet and true once one is open. Content is
 * read back through the document, so the same check works in the text view and in the grid.
 */
#include "editor/document/LQuorriDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/LFileExtensionTable.h"
#include "tests/editor/DocumentTestSupport.h"

using namespace documenttest;

namespace {

std::string U8(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

// Converting to UTF-8 lets the tests compare the content with plain narrow string literals.
std::string TextOf(LQuorriDocument& document) {
  std::u16string text;
  document.GetText(text);
  return U8(text);
}

// With no text passed in, the hint alone picks the starting content: XML gets a declaration, JSON
// an object with one tabbed blank line, and the other two stay empty.
TEST(NewDocument, TextDependsOnTheFormatHint) {
  const struct {
    int hint;
    const char* text;
  } cases[] = {
      {kFormatXML, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"},
      {kFormatJSON, "{\n\t\n}\n"},
      {kFormatYAML, ""},
      {kFormatUndetermined, ""},
  };
  for (const auto& c : cases) {
    DocumentFixture fixture;
    ASSERT_TRUE(fixture.document->SwitchView(kViewText, false, nullptr, c.hint));
    EXPECT_EQ(fixture.document->ViewKind(), kViewText);
    EXPECT_EQ(TextOf(*fixture.document), c.text) << c.hint;
    EXPECT_TRUE(fixture.Text().shown);
  }
}

TEST(NewDocument, GridWithoutGridFallsBackToTheTextView) {
  // The grid is not built yet: a new JSON document asked for as a grid opens as text.
  DocumentFixture fixture(false);
  ASSERT_TRUE(fixture.document->SwitchView(kViewGrid, false, nullptr, kFormatJSON));
  // The switch reports success although another kind was opened, so a caller has to read ViewKind
  // to learn what is showing.
  EXPECT_EQ(fixture.document->ViewKind(), kViewText);
  EXPECT_EQ(TextOf(*fixture.document), "{\n\t\n}\n");
}

TEST(NewDocument, JSONSchemaViewNeedsJSON) {
  DocumentFixture fixture;
  EXPECT_FALSE(fixture.document->SwitchView(kViewJSONSchema, false, nullptr, kFormatXML));
  // A refused first switch leaves the document with no view at all, which is why the next call
  // still passes false, as for a first view.
  EXPECT_EQ(fixture.document->ViewKind(), kViewNone);
  EXPECT_EQ(fixture.document->GetActiveView(), nullptr);
  // A JSON text for the schema view, which is not built: the text view shows it.
  const std::u16string text = u"{\"type\": \"object\"}";
  ASSERT_TRUE(fixture.document->SwitchView(kViewJSONSchema, false, &text, kFormatJSON));
  EXPECT_EQ(fixture.document->ViewKind(), kViewText);
  EXPECT_EQ(TextOf(*fixture.document), U8(text));
}

TEST(SwitchView, MovesTheContentAndKeepsTheDocumentUnmodified) {
  DocumentFixture fixture;
  fixture.Open(u"{\"a\": [1, 2]}", kFormatJSON);
  // The document must start out clean, or the last check could not show that two switches leave
  // the flag alone.
  ASSERT_FALSE(fixture.document->IsModified(false));
  ASSERT_TRUE(fixture.document->SwitchView(kViewGrid, true, nullptr, kFormatJSON));
  EXPECT_EQ(fixture.document->ViewKind(), kViewGrid);
  EXPECT_FALSE(fixture.Text().shown);
  EXPECT_TRUE(fixture.Grid().shown);
  EXPECT_EQ(TextOf(*fixture.document), "{\"a\": [1, 2]}");
  ASSERT_TRUE(fixture.document->SwitchView(kViewText, true, nullptr, kFormatJSON));
  EXPECT_EQ(TextOf(*fixture.document), "{\"a\": [1, 2]}");
  // The grid dropped its content when it was left.
  EXPECT_TRUE(fixture.Grid().content.empty());
  EXPECT_FALSE(fixture.document->IsModified(false));
}

TEST(SwitchView, TheTextViewKeepsItsHistoryAndTheSavePointStaysWithTheFile) {
  DocumentFixture fixture;
  fixture.Open(u"{\"a\": 1}", kFormatJSON);
  // This reference is used again after the trip to the grid, so the text view and its component
  // have to survive being hidden.
  FakeEditingComponent& component = fixture.Text().component;
  // Offset 7 lies between the 1 and the closing brace, so typing 0 turns the value 1 into 10.
  component.SetSelection(7, 7);
  component.Type("0");
  ASSERT_TRUE(fixture.document->IsModified(false));
  // The grid changes the text; back in the text view that is one undo step.
  ASSERT_TRUE(fixture.document->SwitchView(kViewGrid, true, nullptr, kFormatJSON));
  fixture.Grid().content = u"{\"a\": 10, \"b\": 2}";
  ASSERT_TRUE(fixture.document->SwitchView(kViewText, true, nullptr, kFormatJSON));
  EXPECT_EQ(TextOf(*fixture.document), "{\"a\": 10, \"b\": 2}");
  // The history now holds three steps: the typed 0, the text taken over from the grid, and this x.
  // The undo calls walk back through them in reverse, and only the last one reaches the opened
  // text and a clean state.
  component.Type("x");
  component.Undo();
  // Still not the file's content: modified, whatever the view's own history says.
  EXPECT_TRUE(fixture.document->IsModified(false));
  component.Undo();
  EXPECT_EQ(TextOf(*fixture.document), "{\"a\": 10}");
  EXPECT_TRUE(fixture.document->IsModified(false));
  component.Undo();
  EXPECT_EQ(TextOf(*fixture.document), "{\"a\": 1}");
  EXPECT_FALSE(fixture.document->IsModified(false));
}

TEST(SwitchView, AHistoryStartedWhileModifiedHasNoCleanPoint) {
  // Opened in the grid: the text view starts a history of its own there.
  DocumentFixture fixture;
  const std::u16string text = u"{}";
  ASSERT_TRUE(fixture.document->SwitchView(kViewGrid, false, &text, kFormatJSON));
  fixture.Grid().content = u"{\"n\": 1}";
  // The document has to count as modified before the text view receives the content, since that is
  // the state in which its history begins.
  fixture.document->MarkModified();
  ASSERT_TRUE(fixture.document->SwitchView(kViewText, true, nullptr, kFormatJSON));
  FakeEditingComponent& component = fixture.Text().component;
  component.Type(" ");
  // This undo returns to the start of the view's history, which holds {"n": 1} and not the opened
  // {}, so that start must not pass for a save point.
  component.Undo();
  EXPECT_TRUE(fixture.document->IsModified(false));
}

TEST(SwitchView, ToTheCurrentKindTouchesNothing) {
  DocumentFixture fixture;
  fixture.Open(u"{}", kFormatJSON);
  fixture.Text().component.Type(" ");
  ASSERT_TRUE(fixture.document->IsModified(false));
  // An unchanged call count shows that the text was not loaded again, which could have cost the
  // typed space or its undo step.
  const int calls = fixture.Text().setTextCalls;
  EXPECT_TRUE(fixture.document->SwitchView(kViewText, true, nullptr, kFormatJSON));
  EXPECT_EQ(fixture.Text().setTextCalls, calls);
  EXPECT_TRUE(fixture.document->IsModified(false));
}

TEST(SwitchView, Refusals) {
  DocumentFixture fixture;
  fixture.Open(u"<a/>", kFormatXML);
  // No view kind 4, no large-file view after the first view, no grid for a
  // text it cannot build boxes from: the text view stays, shown again.
  EXPECT_FALSE(fixture.document->SwitchView(kViewNone, true, nullptr, kFormatXML));
  EXPECT_FALSE(fixture.document->SwitchView(kViewLargeFile, true, nullptr, kFormatXML));
  EXPECT_FALSE(fixture.document->SwitchView(kViewGrid, true, nullptr, kFormatXML));
  EXPECT_EQ(fixture.document->ViewKind(), kViewText);
  EXPECT_TRUE(fixture.Text().shown);
  EXPECT_EQ(TextOf(*fixture.document), "<a/>");
  // The schema view takes JSON or undetermined content only.
  const std::u16string json = u"{}";
  // The text itself is valid JSON; the XML hint is what gets the switch refused.
  EXPECT_FALSE(fixture.document->SwitchView(kViewJSONSchema, true, &json, kFormatXML));
  EXPECT_EQ(fixture.document->ViewKind(), kViewText);
}

TEST(SwitchView, FirstViewThatRefusesTheTextOpensItAsText) {
  DocumentFixture fixture;
  const std::u16string text = u"not json";
  // With no earlier view to stay in, a grid that refuses the text leads to the text view and a
  // true result. Once a text view is open, the same refusal returns false.
  ASSERT_TRUE(fixture.document->SwitchView(kViewGrid, false, &text, kFormatUndetermined));
  EXPECT_EQ(fixture.document->ViewKind(), kViewText);
  EXPECT_EQ(TextOf(*fixture.document), "not json");
  // Without a large-file view a document cannot start in it.
  DocumentFixture large;
  // Unlike the grid, the large-file view has no fallback to text, so the document stays without a
  // view.
  EXPECT_FALSE(large.document->SwitchView(kViewLargeFile, false, nullptr, kFormatJSON));
  EXPECT_EQ(large.document->ViewKind(), kViewNone);
}

// The limit is inclusive: a text of exactly kWordWrapLimitChars still wraps, and one more
// character turns wrapping off.
TEST(SwitchView, LongTextsTurnWordWrapOff) {
  for (std::size_t length : {kWordWrapLimitChars, kWordWrapLimitChars + 1}) {
    DocumentFixture fixture;
    const std::u16string text(length, u'a');
    fixture.document->ShowTextInTextView(text, false);
    EXPECT_EQ(fixture.Text().IsWordWrapOn(), length == kWordWrapLimitChars) << length;
  }
}

// Format and Type take the table's own numbers, not the kFormat and kDocType constants. For
// example, the rule entry with 0 and 3 makes the document XML and Schematron.
LFileExtensionEntry Entry(const char16_t* extension, int format, int type) {
  LFileExtensionEntry entry;
  entry.Extension = extension;
  entry.Format = format;
  entry.Type = type;
  return entry;
}

// Several rows pair a path with content of another format, so a result taken from the content
// would fail: a.json holds <x/> yet must be JSON.
TEST(FormatRule, FileExtensionEntriesDecideThenTheContent) {
  const struct {
    const char16_t* path;
    const char16_t* text;
    int format;
    int docType;
  } cases[] = {
      {u"/d/a.json", u"<x/>", kFormatJSON, kDocTypeNone},       // entry Format 1
      {u"/d/a.XSD", u"{}", kFormatXML, kDocTypeNone},           // entry, any case
      {u"/d/a.yml", u"{}", kFormatYAML, kDocTypeNone},          // entry Format 2
      {u"/d/a.txt", u"{}", kFormatXML, kDocTypeNone},           // generic text is XML
      {u"/d/a.jsonld", u"{}", kFormatJSON, kDocTypeJSONLD},     // Type 4
      {u"/d/a.sch", u"<s/>", kFormatJSON, kDocTypeSchematron},  // by name; the text view
                                                                // calls a named file JSON
      {u"/d/a.rule", u"<s/>", kFormatXML, kDocTypeSchematron},  // extension sch not needed
      {u"/d/a.skip", u"  <x/>", kFormatJSON, kDocTypeNone},     // Format 5: no entry
      {u"/d/a.unknown", u"{}", kFormatJSON, kDocTypeNone},      // named: JSON unless yml
  };
  for (const auto& c : cases) {
    DocumentFixture fixture;
    fixture.host.extensions.Entries = {
        Entry(u"json", 1, 0),   Entry(u"xsd", 0, 1),  Entry(u"yml", 2, 0), Entry(u"txt", 3, 0),
        Entry(u"jsonld", 1, 4), Entry(u"rule", 0, 3), Entry(u"skip", 5, 0)};
    fixture.Open(c.text);
    // Open has already settled a format from the content; resetting it leaves the decision to the
    // path set next.
    fixture.document->SetFormat(kFormatUndetermined);
    fixture.document->SetPath(c.path, false);
    EXPECT_EQ(fixture.document->Format(), c.format) << U8(c.path);
    EXPECT_EQ(fixture.document->DocType(), c.docType) << U8(c.path);
  }
}

// Without a path the content decides: leading spaces and line breaks before the < do not hide XML,
// and an empty text counts as JSON. The lexer has to follow the same decision.
TEST(FormatRule, UnnamedContentDetection) {
  const struct {
    const char16_t* text;
    int format;
  } cases[] = {{u"  \n<a/>", kFormatXML}, {u"{}", kFormatJSON}, {u"", kFormatJSON}};
  for (const auto& c : cases) {
    DocumentFixture fixture;
    fixture.Open(c.text);
    EXPECT_EQ(fixture.document->Format(), c.format) << U8(c.text);
    EXPECT_EQ(fixture.Text().lexer, c.format == kFormatJSON ? kSyntaxJSON : kSyntaxXML);
  }
}

TEST(Document, SchematronByNameAndDisplayName) {
  DocumentFixture fixture;
  fixture.document->SetTitle(u"Untitled1");
  EXPECT_EQ(fixture.document->DisplayName(), u"Untitled1");
  // Setting the path clears the title, so the display name changes to the file name with its case
  // kept. The test adds no extension entry, and the upper-case SCH is still recognised.
  fixture.document->SetPath(u"/data/rules.SCH", true);
  EXPECT_EQ(fixture.document->Title(), u"");
  EXPECT_EQ(fixture.document->DisplayName(), u"rules.SCH");
  EXPECT_EQ(fixture.document->DocType(), kDocTypeSchematron);
}

// One stored string carries either a schema path or a pool name: <<pool>> is read as the pool
// named pool, while other strings are kept as a path.
TEST(Document, FileAssociationsComeFromAndGoToTheHistoryDatabase) {
  const struct {
    const char16_t* stored;
    const char16_t* schemaPath;
    const char16_t* pool;
  } cases[] = {
      {u"<<pool>>", u"", u"pool"},
      {u"<<>>", u"<<>>", u""},  // four characters: a path
      {u"/s/schema.json", u"/s/schema.json", u""},
  };
  for (const auto& c : cases) {
    DocumentFixture fixture;
    LDocumentAssociations row;
    row.stylesheetPath = u"/s/view.xsl";
    // The key is lower-case while the path set below has capitals, so the lookup has to ignore
    // case.
    fixture.host.database[u"/data/doc.json"] = {row, c.stored};
    fixture.document->SetPath(u"/Data/Doc.json", false);
    EXPECT_EQ(fixture.document->Associations().jsonSchemaPath, c.schemaPath);
    EXPECT_EQ(fixture.document->Associations().schemaPoolName, c.pool);
    EXPECT_EQ(fixture.document->Associations().stylesheetPath, u"/s/view.xsl");
    // Emptying the database makes sure that a row found after Close was written by it and is not
    // left over from the setup.
    fixture.host.database.clear();
    FakeHost& host = fixture.host;
    fixture.Close();
    // Closing writes the same entry back.
    ASSERT_EQ(host.database.count(u"/data/doc.json"), 1u);
    EXPECT_EQ(host.database[u"/data/doc.json"].second, c.stored);
  }
}

TEST(Document, ModifiedFollowsTheSavePoint) {
  DocumentFixture fixture;
  fixture.Open(u"{}", kFormatJSON);
  EXPECT_FALSE(fixture.document->IsModified(false));
  fixture.Text().component.Type("x");
  EXPECT_TRUE(fixture.document->IsModified(false));
  // Undoing the only edit brings the document back to its save point, so the read-only check below
  // starts from a clean state.
  fixture.Text().component.Undo();
  EXPECT_FALSE(fixture.document->IsModified(false));
  // A read-only view does not change the flag.
  fixture.Text().component.SetReadOnly(true);
  fixture.document->MarkModified();
  EXPECT_FALSE(fixture.document->IsModified(false));
}

}  // namespace
