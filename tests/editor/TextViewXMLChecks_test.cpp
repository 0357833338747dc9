// The XML checks of a document's unsaved text: well-formedness, validation
// against the schema it references or a chosen one, and Schematron schemas
// through the application's validator.
#include "editor/views/TextViewXMLChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// Xerces needs its platform initialised before any of its parsers or grammars is used, and
// terminated after the last of them is gone. A global environment does this once around all tests
// of the program, outside the life of every fixture.
class XMLLibrary : public ::testing::Environment {
public:
  void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
  void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
// A namespace-scope initialiser runs before main, so the environment is registered by the time the
// tests start. GoogleTest takes ownership and deletes the object; the constant exists so that the
// call is made, and nothing here may delete it.
const auto* const kXMLLibrary = ::testing::AddGlobalTestEnvironment(new XMLLibrary);

// Turns UTF-16 into UTF-8 so that results compare with plain literals and print readably on
// failure.
std::string A(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

// With minOccurs left at its default of 1, books needs at least one book and admits no other
// child, so a paper or a magazine in it makes a document invalid.
constexpr char kBooksSchema[] = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="books">
    <xs:complexType><xs:sequence>
      <xs:element name="book" type="xs:string" maxOccurs="unbounded"/>
    </xs:sequence></xs:complexType>
  </xs:element>
</xs:schema>
)";

// Gives each test a new folder with the schema in it. The input holds a bare pointer to the
// loader, which is declared first and so outlives it.
class XMLChecksTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::WriteWholeFile(folder.path() / "books.xsd", kBooksSchema);
    // SetUp writes no books.xml; the name alone places the text in the folder, so that a relative
    // "books.xsd" is looked up beside it.
    input.name = Utf8ToUtf16((folder.path() / "books.xml").string());
    input.loader = &loader;
  }
  std::unique_ptr<LValidateResults> Validate(const std::u16string& text,
                                             std::u16string_view schema = {}) {
    // The same input is used for every call, so a result limit set by a test stays in force. An
    // empty schema leaves the choice to the reference in the text.
    input.text = text;
    return ValidateXMLText(input, nullptr, schema);
  }

  testsupport::TempFolder folder{"docvalid-xml"};
  LFileDocumentLoader loader;
  LXMLTextCheckInput input;
};

TEST_F(XMLChecksTest, WellFormednessErrorHasItsPlace) {
  // The wrong end tag </bok> stands on the third line, which is the line the first finding must
  // give, counted from 1.
  const std::u16string text = u"<books>\n  <book>A</book>\n  <book>B</bok>\n</books>\n";
  input.text = text;
  const auto results = CheckXMLTextWellFormed(input);
  ASSERT_TRUE(results);
  EXPECT_TRUE(results->wellFormedMode);
  EXPECT_FALSE(results->wellFormed);
  ASSERT_GE(results->GetCount(), 1u);
  const LValidateResultRef first = results->GetAt(0);
  EXPECT_EQ(first->kind, kValidateResultError);
  EXPECT_EQ(first->line, 3u);
  EXPECT_GT(first->column, 0u);

  const std::u16string good = u"<books><book>A</book></books>";
  input.text = good;
  EXPECT_TRUE(CheckXMLTextWellFormed(input)->wellFormed);
}

TEST_F(XMLChecksTest, TheUnsavedTextIsValidatedAgainstItsRelativeSchema) {
  // On disk the document is valid; the editor's text is not.
  testsupport::WriteWholeFile(folder.path() / "books.xml",
                              "<books xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                              "xsi:noNamespaceSchemaLocation='books.xsd'><book>A</book></books>");
  const auto results = Validate(
      u"<books xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'\n"
      u"       xsi:noNamespaceSchemaLocation='books.xsd'>\n"
      u"  <book>A</book>\n  <magazine/>\n</books>");
  ASSERT_TRUE(results);
  EXPECT_TRUE(results->done);
  EXPECT_FALSE(results->valid);
  ASSERT_GE(results->GetCount(), 1u);
  const LValidateResultRef first = results->GetAt(0);
  EXPECT_EQ(first->kind, kValidateResultError);
  EXPECT_EQ(first->line, 4u);
  EXPECT_NE(A(first->description).find("magazine"), std::string::npos) << A(first->description);
}

TEST_F(XMLChecksTest, ChosenSchemaAndTheResultLimit) {
  std::u16string text = u"<books>";
  // Thirty undeclared elements against a limit of 5 give the limit something to cut.
  for (int i = 0; i < 30; ++i) text += u"<paper/>";
  text += u"</books>";
  const std::u16string schema = Utf8ToUtf16((folder.path() / "books.xsd").string());
  input.resultLimit = 5;
  const auto results = Validate(text, schema);
  ASSERT_TRUE(results);
  EXPECT_TRUE(results->externalSchema);
  EXPECT_FALSE(results->valid);
  EXPECT_LE(results->GetCount(), 6u);  // the kept findings and the note on the rest

  const auto valid = Validate(u"<books><book>A</book></books>", schema);
  ASSERT_TRUE(valid);
  EXPECT_TRUE(valid->valid);
}

TEST_F(XMLChecksTest, AnUnsavedDocumentIsNamedByItsDisplayName) {
  input.name = u"Untitled-3.xml";
  // The end tag </a> meets the still open <b>, so there is a finding to report under the bare
  // name, which has no folder.
  const std::u16string text = u"<a><b></a>";
  input.text = text;
  const auto results = CheckXMLTextWellFormed(input);
  ASSERT_TRUE(results);
  EXPECT_EQ(A(results->path), "Untitled-3.xml");
  EXPECT_FALSE(results->wellFormed);
}

TEST_F(XMLChecksTest, SchematronGoesToTheBuiltInValidatorWithoutAChosenSchema) {
  // The validator gets the same loader as the input and must be initialised before it is handed
  // over.
  LXercesValidator builtIn;
  builtIn.SetSAXMode(true);
  ASSERT_TRUE(builtIn.Initialize(nullptr, &loader, true));
  const std::u16string text =
      u"<books xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      u"xsi:noNamespaceSchemaLocation='books.xsd'><paper/></books>";
  input.text = text;
  const auto results = ValidateSchematronText(input, builtIn);
  ASSERT_TRUE(results);
  // No schema was chosen, so the schema the text references is used and the result is not marked
  // external.
  EXPECT_FALSE(results->externalSchema);
  EXPECT_FALSE(results->valid);
  EXPECT_EQ(A(results->path), A(input.name));
}

}  // namespace
