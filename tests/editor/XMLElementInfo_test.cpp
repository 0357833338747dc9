// What the schema or DTD of an XML document says of the element at the
// caret: its children in content-model order (base types first, substitution
// group members for their head), its attributes with their enumerations, the
// declaration chosen by the parent's type, the documentation kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/document/DocumentValidationServices.h"
#include "editor/document/XMLCaretContext.h"
#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "tests/editor/DocumentTestSupport.h"
#include "tests/support/TempFolder.h"
#include "xml/catalog/LXMLCatalog.h"

using namespace documenttest;

// Xerces 3.2 leaks a little for each document with an external DTD and for
// each DTD it loads into a grammar pool.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer calls this hook by its C name and takes one suppression a line, each matched
  // against the functions in a leak's stack. The namespace carries the Xerces version, so with
  // another version these patterns match nothing and the leaks are reported again.
  return "leak:xercesc_3_2::IGXMLScanner::scanDocTypeDecl\n"
         "leak:xercesc_3_2::XMLScanner::scanProlog\n"
         "leak:xercesc_3_2::IGXMLScanner::loadGrammar\n";
}

namespace {

// Supplies a real catalog and nothing else: there is no schema validator, and the calls meant for
// the panes do nothing. Collecting element information has to work from the document's own
// grammar.
class GrammarServices : public LDocumentValidationServices {
public:
  LSchemaResolutionServices SchemaResolution() override { return {}; }
  LXMLCatalog* XMLCatalog() override { return &catalog; }
  LXercesValidator* SchemaValidator() override { return nullptr; }
  void AddToReportsPane(std::shared_ptr<const LValidateResults>) override {}
  void RefreshResultsPane(bool) override {}
  void SetResultsPaneCaption(std::u16string_view) override {}
  void SelectJSONSchema(LQuorriDocument&) override {}
  LXMLCatalog catalog;
};

// Adds a loader that reads real files to the fake host, since the grammars lie on disk. Both
// getters hand out pointers to members, so the host must outlive its documents.
class GrammarHost : public FakeHost {
public:
  LDocumentLoader* DocumentLoader() override { return &loader; }
  LDocumentValidationServices* ValidationServices() override { return &services; }
  LFileDocumentLoader loader;
  GrammarServices services;
};

// An XML document whose schema (or DTD) lies beside it.
struct GrammarDocument {
  GrammarDocument(const std::string& grammarName, const std::string& grammar,
                  const std::u16string& text) {
    // The grammar file must be there before UpdateSchemaAssociation looks for it, and its name
    // must match the reference in the text.
    testsupport::WriteWholeFile(folder.path() / grammarName, grammar);
    document = std::make_unique<LQuorriDocument>(&host.loader, colors, host.options, views, &host);
    host.open.push_back(document.get());
    // Without background work the tests can use the grammar as soon as the constructor returns,
    // with no event loop to wait in.
    document->SetBackgroundWorkEnabled(false);
    document->SwitchView(kViewText, false, &text, kFormatXML);
    // No doc.xml is written. The path gives the relative reference a folder to start from, so it
    // has to be set before the association is updated.
    document->SetPath(Utf8ToUtf16((folder.path() / "doc.xml").string()), true);
    document->SetFormat(kFormatXML);
    document->UpdateSchemaAssociation();
  }
  ~GrammarDocument() {
    // The host's list holds bare pointers, so it is emptied before the document they point to is
    // destroyed.
    host.open.clear();
    document.reset();
  }

  testsupport::TempFolder folder{"xml-element-info"};
  LColorScheme colors;
  GrammarHost host;
  FakeViewFactory views;
  std::unique_ptr<LQuorriDocument> document;
};

// Fills in the ready text of each name and value and leaves the character lists empty, as the name
// functions prefer the text when it is set.
LCaretPathEntry Open(const std::u16string& name,
                     std::vector<std::pair<std::u16string, std::u16string>> attributes = {}) {
  LCaretPathEntry entry;
  entry.tagName.text = name;
  for (auto& [attribute, value] : attributes) {
    entry.attributeNames.push_back({{}, attribute});
    entry.attributeValues.push_back({{}, value});
  }
  return entry;
}

// The context of the innermost element first.
LXMLCaretContext ContextOf(std::vector<LCaretPathEntry> openElements) {
  LXMLCaretContext context;
  context.openElements = std::move(openElements);
  return context;
}

// Marks an inherited child with a star, so that one comparison checks the names, their order and
// where they come from: "id*" is a child from the base type.
std::vector<std::string> NamesOf(const std::vector<LXMLElementInfo>& children) {
  std::vector<std::string> names;
  for (const LXMLElementInfo& child : children)
    names.push_back(Utf16ToUtf8(child.name) + (child.inherited ? "*" : ""));
  return names;
}

// Three things matter here: order extends base and so gets id and kind from it, shape is abstract
// and can appear only as circle or square, and size is declared twice as a local element with
// different types.
constexpr char kOrderSchema[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:complexType name="base">
    <xs:sequence><xs:element name="id" type="xs:string"/></xs:sequence>
    <xs:attribute name="kind" use="required">
      <xs:simpleType><xs:restriction base="xs:string">
        <xs:enumeration value="new"/><xs:enumeration value="old"/>
      </xs:restriction></xs:simpleType>
    </xs:attribute>
  </xs:complexType>
  <xs:element name="shape" abstract="true" type="xs:string"/>
  <xs:element name="circle" substitutionGroup="shape" type="xs:string"/>
  <xs:element name="square" substitutionGroup="shape" type="xs:string"/>
  <xs:element name="order">
    <xs:annotation>
      <xs:documentation>first</xs:documentation>
      <xs:documentation>
  An order
</xs:documentation>
    </xs:annotation>
    <xs:complexType><xs:complexContent><xs:extension base="base">
      <xs:sequence>
        <xs:element name="item" minOccurs="1" maxOccurs="unbounded">
          <xs:complexType><xs:sequence>
            <xs:element name="size">
              <xs:simpleType><xs:restriction base="xs:string">
                <xs:enumeration value="S"/><xs:enumeration value="L"/>
              </xs:restriction></xs:simpleType>
            </xs:element>
          </xs:sequence></xs:complexType>
        </xs:element>
        <xs:choice><xs:element ref="shape"/><xs:element name="note" type="xs:string"/></xs:choice>
      </xs:sequence>
    </xs:extension></xs:complexContent></xs:complexType>
  </xs:element>
  <xs:element name="box">
    <xs:complexType><xs:sequence>
      <xs:element name="size" type="xs:integer"/>
    </xs:sequence></xs:complexType>
  </xs:element>
</xs:schema>
)";

// The reference is relative and must name the file that the fixture writes.
constexpr char16_t kOrderText[] =
    u"<order xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    u"xsi:noNamespaceSchemaLocation=\"order.xsd\" kind=\"new\"><id/><item/></order>";

TEST(XMLElementInfo, SchemaChildrenComeInContentModelOrder) {
  GrammarDocument fixture("order.xsd", kOrderSchema, kOrderText);
  ASSERT_TRUE(fixture.document->xmlGrammar);
  LXMLCaretContext context = ContextOf({Open(u"order")});
  ASSERT_TRUE(fixture.document->CollectXMLElementInfo(context));
  EXPECT_EQ(context.element.name, u"order");
  // The base type's child first and marked inherited; the members of the
  // substitution group stand for its head.
  EXPECT_EQ(NamesOf(context.childElements),
            (std::vector<std::string>{"id*", "item", "circle", "square", "note"}));
  // Index 1 is item, declared with minOccurs 1 and maxOccurs "unbounded", which is reported as -1.
  EXPECT_EQ(context.childElements[1].minOccurs, 1);
  EXPECT_EQ(context.childElements[1].maxOccurs, -1);
  // The attribute is declared on the base type and reaches order through the extension. The
  // namespace and schema location attributes in the text do not count, since the list comes from
  // the schema.
  ASSERT_EQ(context.attributes.size(), 1u);
  EXPECT_EQ(context.attributes[0].name, u"kind");
  EXPECT_TRUE(context.attributes[0].required);
  EXPECT_EQ(context.attributes[0].enumerationValues, (std::vector<std::u16string>{u"new", u"old"}));
  // The last documentation element wins, its line breaks and leading blanks gone.
  EXPECT_EQ(context.element.documentation, u"An order");
  EXPECT_FALSE(context.grammarLocation.empty());
}

TEST(XMLElementInfo, ALocalNameIsResolvedByTheParentsType) {
  GrammarDocument fixture("order.xsd", kOrderSchema, kOrderText);
  // "size" is declared inside item (S, L) and inside box (an integer).
  LXMLCaretContext inItem = ContextOf({Open(u"size"), Open(u"item"), Open(u"order")});
  ASSERT_TRUE(fixture.document->CollectXMLElementInfo(inItem));
  EXPECT_EQ(inItem.element.enumeration, (std::vector<std::u16string>{u"S", u"L"}));
  LXMLCaretContext inBox = ContextOf({Open(u"size"), Open(u"box")});
  ASSERT_TRUE(fixture.document->CollectXMLElementInfo(inBox));
  EXPECT_TRUE(inBox.element.enumeration.empty());
  EXPECT_EQ(inBox.element.typeName, u"integer");
  // Without a parent neither declaration is chosen.
  LXMLCaretContext alone = ContextOf({Open(u"size")});
  EXPECT_FALSE(fixture.document->CollectXMLElementInfo(alone));
  // An empty path and an undeclared name both make the call return false, so a caller can tell
  // them from an element without children.
  LXMLCaretContext none;
  EXPECT_FALSE(fixture.document->CollectXMLElementInfo(none));
  LXMLCaretContext unknown = ContextOf({Open(u"nothing")});
  EXPECT_FALSE(fixture.document->CollectXMLElementInfo(unknown));
}

TEST(XMLElementInfo, DTDContentAndAttributes) {
  // The content model nests a choice in a sequence; the children come out as one flat list in the
  // order they are written.
  GrammarDocument fixture("doc.dtd",
                          "<!ELEMENT doc (a, (b | c)*)>\n"
                          "<!ATTLIST doc kind (x|y|z) #REQUIRED note CDATA #IMPLIED>\n"
                          "<!ELEMENT a (#PCDATA)>\n<!ELEMENT b EMPTY>\n<!ELEMENT c EMPTY>\n",
                          u"<!DOCTYPE doc SYSTEM \"doc.dtd\">\n<doc kind=\"x\"><a/></doc>");
  LXMLCaretContext context = ContextOf({Open(u"doc")});
  ASSERT_TRUE(fixture.document->CollectXMLElementInfo(context));
  EXPECT_EQ(NamesOf(context.childElements), (std::vector<std::string>{"a", "b", "c"}));
  // The counts are not worked out from the model: a must occur exactly once, yet it is given as 0
  // to unbounded like b and c.
  for (const LXMLElementInfo& child : context.childElements) {
    EXPECT_EQ(child.minOccurs, 0);
    EXPECT_EQ(child.maxOccurs, -1);
  }
  // The attributes keep the order of the ATTLIST, so kind comes before note; #REQUIRED sets the
  // flag and #IMPLIED leaves it off.
  ASSERT_EQ(context.attributes.size(), 2u);
  EXPECT_EQ(context.attributes[0].name, u"kind");
  EXPECT_TRUE(context.attributes[0].required);
  EXPECT_EQ(context.attributes[0].enumerationValues,
            (std::vector<std::u16string>{u"x", u"y", u"z"}));
  EXPECT_FALSE(context.attributes[1].required);
  EXPECT_FALSE(context.element.contentModel.empty());
  EXPECT_NE(context.grammarLocation.find(u"doc.dtd"), std::u16string::npos);
}

TEST(XMLElementInfo, CaretPathNamesReadBackFromTheirCharacters) {
  // "<é/" held last first, each character's UTF-8 bytes packed lowest first.
  LCaretPathName name;
  // The UTF-8 bytes of é are C3 A9. With the first byte lowest they make 0xC3 + (0xA9 << 8) =
  // 0xA9C3. Read from the back, the list gives '<', é, '/'.
  name.characters = {u'/', 0xA9C3, u'<'};
  EXPECT_EQ(name.ToText(), u"<\u00e9/");
  // ToText keeps the bracket and the slash, while the tag name comes without them.
  EXPECT_EQ(CaretPathNameToTagName(name), u"\u00e9");
  // Once the text is set it wins, and the characters, though still there, are not read.
  name.text = u"given";
  EXPECT_EQ(CaretPathNameToTagName(name), u"given");
}

}  // namespace
