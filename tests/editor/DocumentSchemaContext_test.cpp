/*
 * Checks what a document derives from the schema at the current JSON pointer and how it edits its
 * text with that knowledge. Setting the pointer looks up the matching evaluation entries, or walks
 * a schema held in memory, and passes rows, information text and value suggestions to the panes
 * and the text view. FakePanes records what arrives, and Entry and SchemaContextFixture supply
 * ready entries so that no validation has to run. The last tests cover the two editing commands,
 * which leave the text alone and may ask the host to show a message when they cannot proceed.
 */
#include <gtest/gtest.h>

#include "editor/document/DocumentContextPanes.h"
#include "editor/document/JSONEditingOperations.h"
#include "foundation/StringConvert.h"
#include "jsonschema/model/JSONSchemaLoader.h"
#include "jsonschema/model/JSONSchemaNode.h"
#include "jsonschema/validator/JSONSchemaValidator.h"
#include "tests/editor/DocumentTestSupport.h"

namespace {

using documenttest::DocumentFixture;

// The panes as the document fills them.
class FakePanes : public LDocumentContextPanes {
public:
  bool IsEditorTabShown() const override { return editorTab; }
  // Clearing counts as an update like showing does, so the counter reveals a refresh even when the
  // rows end up the same.
  void ClearElements() override {
    rows.clear();
    ++elementUpdates;
  }
  void ShowElements(const std::vector<LElementsInfoData>& shown) override {
    rows.clear();
    for (const LElementsInfoData& row : shown) rows.push_back(row.name);
    ++elementUpdates;
  }
  void ShowXMLElements(const LXMLCaretContext&) override {}
  void SetSchemaInfo(std::u16string_view text, std::u16string_view path,
                     std::u16string_view pointer) override {
    info = text;
    infoPath = path;
    infoPointer = pointer;
  }
  void ShowParentPath(std::u16string_view text) override { parentPath = text; }
  bool IsJSONPointerShownInStatusLine() const override { return false; }
  void OpenSchemaDefinition(std::u16string_view, std::u16string_view, LQuorriDocument&) override {}

  bool editorTab = true;
  std::vector<std::u16string> rows;
  int elementUpdates = 0;
  // The starting value differs from an empty string, which tells a pane that was emptied from one
  // that was not called.
  std::u16string info = u"unset", infoPath, infoPointer, parentPath;
};

// Derives the information text from the schema pointer, so a test can see from the text which
// entry was shown.
LSchemaEvaluationEntry Entry(std::u16string pointer, std::vector<std::u16string> names,
                             std::vector<std::u16string> values = {}) {
  LSchemaEvaluationEntry entry;
  entry.schemaPointer = pointer;
  entry.schemaPath = u"schema.json";
  entry.informationText = u"info " + pointer;
  for (std::u16string& name : names) {
    LElementsInfoData row;
    row.name = std::move(name);
    entry.propertyRows.push_back(row);
  }
  entry.valueTexts = std::move(values);
  return entry;
}

LJSONPointerLocation At(std::u16string pointer) {
  LJSONPointerLocation location;
  location.pointer = std::move(pointer);
  return location;
}

// Fills the evaluation map by hand. The instance pointer is the key and may repeat: /a/b has two
// entries, as when two branches of an allOf describe the same value. The empty key is the document
// root.
struct SchemaContextFixture : DocumentFixture {
  SchemaContextFixture() {
    host.panes = &panes;
    Open(u"{\"a\": {\"b\": 1}}", kFormatJSON);
    document->SetFormat(kFormatJSON);
    document->evaluationMap.emplace(u"/a/b", Entry(u"/allOf/0", {u"x"}, {u"one"}));
    document->evaluationMap.emplace(u"/a/b", Entry(u"/allOf/1", {u"y"}, {u"two", u"one"}));
    document->evaluationMap.emplace(u"/a", Entry(u"/properties/a", {u"b"}));
    document->evaluationMap.emplace(u"", Entry(u"", {u"a"}));
  }
  FakePanes panes;
};

// Marking a document as a schema also turns an XML document into a JSON one, lexer included.
// Taking the mark away empties the keyword set again.
TEST(DocumentSchemaContext, KeywordSetOnlyForSchemaDocuments) {
  DocumentFixture f;
  f.Open(u"<a/>", kFormatXML);
  LDocumentAssociations associations;
  associations.isJSONSchema = true;
  f.document->SetAssociations(associations);
  EXPECT_EQ(f.document->schemaKeywords.size(), 66u);
  EXPECT_EQ(f.document->Format(), kFormatJSON);
  EXPECT_EQ(f.Text().lexer, kSyntaxJSON);
  associations.isJSONSchema = false;
  f.document->SetAssociations(associations);
  EXPECT_TRUE(f.document->schemaKeywords.empty());
}

TEST(DocumentSchemaContext, EntriesOfTheCurrentPointerFillThePanes) {
  SchemaContextFixture f;
  f.document->SetCurrentJSONPointer(At(u"/a/b"), true);
  ASSERT_EQ(f.document->currentPointerEntries.size(), 2u);
  // Rows are gathered from both entries, while the information pane shows the first one alone.
  EXPECT_EQ(f.panes.rows, (std::vector<std::u16string>{u"x", u"y"}));
  EXPECT_EQ(f.panes.info, u"info /allOf/0");
  EXPECT_EQ(f.panes.infoPath, u"schema.json");
  EXPECT_EQ(f.panes.infoPointer, u"/allOf/0");
  std::set<std::u16string> values;
  f.document->TextView().CollectSchemaPropertyNames(values);
  // The value "one" occurs in both entries and is offered once.
  EXPECT_EQ(values, (std::set<std::u16string>{u"one", u"two"}));

  // Once per location and schema version.
  const int updates = f.panes.elementUpdates;
  // Nothing has changed since the last refresh, so this call does no work. Passing true refreshes
  // regardless.
  f.document->OnCurrentPointerChanged(false);
  EXPECT_EQ(f.panes.elementUpdates, updates);
  f.document->OnCurrentPointerChanged(true);
  EXPECT_EQ(f.panes.elementUpdates, updates + 1);

  // A pointer without entries empties both panes.
  f.document->SetCurrentJSONPointer(At(u"/zzz"), true);
  EXPECT_TRUE(f.document->currentPointerEntries.empty());
  EXPECT_TRUE(f.panes.rows.empty());
  EXPECT_EQ(f.panes.info, u"");
  EXPECT_EQ(f.panes.infoPath, u"");

  // Panes follow the active document of a shown editor tab only.
  f.panes.editorTab = false;
  f.panes.info = u"unset";
  f.document->SetCurrentJSONPointer(At(u"/a/b"), true);
  EXPECT_EQ(f.panes.info, u"unset");
}

TEST(DocumentSchemaContext, SuggestionsForTheParentOfTheCurrentPointer) {
  SchemaContextFixture f;
  std::vector<LSchemaEvaluationEntry> entries;
  // Without a schema nothing is collected.
  f.document->SetCurrentJSONPointer(At(u"/a/0"), true);
  f.document->CollectSchemaSuggestionsForParent(entries);
  EXPECT_TRUE(entries.empty());
  bool wellFormed = false;
  auto tree = ParseJSONTextToTree(u"{\"type\": \"object\"}", true, wellFormed);
  LJSONSchemaReferenceSets sets;
  // The schema just has to be present. It does not mention the property a, so the suggestions
  // below must come from the evaluation map.
  f.document->schemaRoot = CreateSchemaFromJSONDocument(tree.get(), u"", true, sets);
  f.document->CollectSchemaSuggestionsForParent(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].schemaPointer, u"/properties/a");
  // The parent of /x is the root, whose key is the empty string. The count of one also shows that
  // the collector replaces the entries of the previous call instead of adding to them.
  f.document->SetCurrentJSONPointer(At(u"/x"), true);
  f.document->CollectSchemaSuggestionsForParent(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].schemaPointer, u"");
  std::vector<LElementsInfoData> rows;
  f.document->CollectElementInfoByName(u"/a/b", rows);
  // One row from each of the two entries stored for /a/b.
  EXPECT_EQ(rows.size(), 2u);
}

// The evaluation map stays empty here, so the entry for /a has to come from walking the schema
// tree to the property a and listing its properties b and c.
TEST(DocumentSchemaContext, ASchemaInMemoryIsWalked) {
  DocumentFixture f;
  FakePanes panes;
  f.host.panes = &panes;
  f.Open(u"{\"a\": {\"b\": 1}}", kFormatJSON);
  bool wellFormed = false;
  auto tree = ParseJSONTextToTree(
      u"{\"properties\": {\"a\": {\"type\": \"object\", \"properties\": {\"b\": {}, \"c\": "
      u"{}}}}}",
      true, wellFormed);
  LJSONSchemaReferenceSets sets;
  std::shared_ptr<LJSONSchemaNode> root = CreateSchemaFromJSONDocument(tree.get(), u"", true, sets);
  f.document->schemaRoot = root;
  f.document->schemaSource.kind = kSchemaSourceTree;
  // The document's root and its schema source share ownership of the same tree.
  f.document->schemaSource.schemaRoot = root;
  f.document->SetCurrentJSONPointer(At(u"/a"), true);
  ASSERT_EQ(f.document->currentPointerEntries.size(), 1u);
  EXPECT_EQ(panes.rows, (std::vector<std::u16string>{u"b", u"c"}));
  // No schema path: nothing to go to.
  EXPECT_EQ(panes.infoPath, u"");
  EXPECT_FALSE(panes.info.empty());
}

TEST(DocumentSchemaContext, SurroundTheWholeTextWithAnArray) {
  DocumentFixture f;
  f.Open(u"{\"a\":1}\n{\"b\":2}", kFormatJSON);
  f.document->SurroundWithArray();
  std::u16string text;
  f.document->GetText(text);
  // The line break between the two values becomes a comma, and brackets enclose the whole.
  EXPECT_EQ(text, u"[{\"a\":1},{\"b\":2}]");
  EXPECT_TRUE(f.document->IsModified(false));
  EXPECT_TRUE(f.host.questions.empty());
  DocumentFixture broken;
  // The second value is a string without its closing quote. The text must stay as it was, and the
  // user gets one message.
  broken.Open(u"{\"a\":1}\n\"open", kFormatJSON);
  broken.document->SurroundWithArray();
  broken.document->GetText(text);
  EXPECT_EQ(text, u"{\"a\":1}\n\"open");
  ASSERT_EQ(broken.host.questions.size(), 1u);
  EXPECT_EQ(broken.host.questions[0], u"Unable to surround JSON content with array.");
}

// The outcomes without a message are those where the pointer leads to nothing that could be moved.
// Where a subschema is there but must stay, the user is told the reason.
TEST(DocumentSchemaContext, ConvertToRefTellsWhyItKeepsTheSchemaAsItIs) {
  const std::u16string schema =
      u"{\"definitions\": {\"b\": {}}, \"properties\": {\"a\": {\"not\": {\"type\": "
      u"\"string\"}}, \"b\": {\"type\": \"integer\"}}}";
  const struct {
    const char16_t* pointer;
    LConvertToRefOutcome outcome;
    const char16_t* message;  // empty: silent
  } cases[] = {
      {u"/properties/a/not/type", LConvertToRefOutcome::kSingleSchemaKeyword,
       u"Unable to convert to $ref: \"not\" holds a single schema, not a named subschema that "
       u"could move to \"definitions\"."},
      {u"/properties/b", LConvertToRefOutcome::kDefinitionExists,
       u"Unable to convert to $ref: \"definitions\" already holds \"b\", which would be "
       u"replaced."},
      {u"/type", LConvertToRefOutcome::kNoSubschemaKeyword, u""},
      {u"/properties/missing", LConvertToRefOutcome::kPatchFailed, u""},
  };
  for (const auto& c : cases) {
    // A new fixture for each case keeps the message list free of earlier cases.
    DocumentFixture f;
    f.Open(schema, kFormatJSON);
    LDocumentAssociations associations;
    associations.isJSONSchema = true;
    f.document->SetAssociations(associations);
    LJSONPointerLocation location = At(c.pointer);
    // Stamps the pointer with the version of the text just loaded, so it counts as current.
    location.contentVersion = f.document->ContentVersion();
    f.document->SetCurrentJSONPointer(location, true);
    EXPECT_EQ(f.document->ConvertSubschemaToRef(), c.outcome) << Utf16ToUtf8(c.pointer);
    std::u16string text;
    f.document->GetText(text);
    // Whatever the reason, a refused conversion must leave the text unchanged to the character.
    EXPECT_EQ(text, schema) << Utf16ToUtf8(c.pointer);
    if (*c.message) {
      ASSERT_EQ(f.host.questions.size(), 1u) << Utf16ToUtf8(c.pointer);
      EXPECT_EQ(f.host.questions[0], c.message);
    } else {
      EXPECT_TRUE(f.host.questions.empty()) << Utf16ToUtf8(c.pointer);
    }
  }
}

}  // namespace
