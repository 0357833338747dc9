// The application's validation of XML files on disk: status texts, the copy
// for the Reports pane and the results handed to the caller.
#include "app/XMLFileValidation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/DocumentLoader.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// Xerces must be initialized before a parser or validator is made. GoogleTest runs this SetUp
// before the first test, so it comes ahead of the fixtures and their validator members.
class XMLLibrary : public ::testing::Environment {
public:
  void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
  void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};
// The registration has to happen before the tests are run, which the initialization of this
// constant ensures. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kXMLLibrary = ::testing::AddGlobalTestEnvironment(new XMLLibrary);

// Keeps what the validation would show, in the order of the calls. The reset to the idle text is
// stored as "<idle>" in the same list, so one comparison covers both the texts and their order.
// The reports are held as shared pointers and thus keep their sets alive.
class RecordingDisplay : public LXMLFileValidationDisplay {
public:
  void ShowStatusText(const std::u16string& text) override {
    statusTexts.push_back(Utf16ToUtf8(text));
  }
  void ShowIdleStatusText() override { statusTexts.push_back("<idle>"); }
  void AddReport(std::shared_ptr<const LValidateResults> results) override {
    reports.push_back(std::move(results));
  }
  std::vector<std::string> statusTexts;
  std::vector<std::shared_ptr<const LValidateResults>> reports;
};

class XMLFileValidationTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::WriteWholeFile(folder.path() / "note.xsd", R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="note"><xs:complexType><xs:sequence>
    <xs:element name="to" type="xs:string" maxOccurs="unbounded"/>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>
)");
    ASSERT_TRUE(validator.Initialize(nullptr, &loader, true));
  }
  // The note names its schema by the relative path note.xsd, so both files must lie in the same
  // folder. The schema allows only "to" elements, any number from one up; a body with "from" is
  // therefore well-formed but invalid.
  std::u16string WriteNote(const std::string& name, const std::string& body) {
    testsupport::WriteWholeFile(folder.path() / name,
                                "<note xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                "xsi:noNamespaceSchemaLocation='note.xsd'>" +
                                    body + "</note>");
    return Utf8ToUtf16((folder.path() / name).string());
  }
  LValidateRequest Request(const std::u16string& path, int limit = 100) {
    LValidateRequest request;
    request.path = path;
    request.maximumFindings = limit;
    return request;
  }

  testsupport::TempFolder folder{"docvalid-app"};
  // The validator is given a pointer to this loader. Members are destroyed in reverse order, so
  // the loader must stay declared before the validator to outlive it.
  LFileDocumentLoader loader;
  LXercesValidator validator;
  RecordingDisplay display;
};

TEST_F(XMLFileValidationTest, TwoFilesGiveTwoReportsThatOutliveTheResults) {
  const std::u16string good = WriteNote("good.xml", "<to>A</to>");
  const std::u16string bad = WriteNote("bad.xml", "<from>B</from>");
  // The time is passed in as a fixed number and must come back unchanged in the results and the
  // report.
  auto first = ValidateXMLFileWith(validator, Request(good), display, 1700000000);
  auto second = ValidateXMLFileWith(validator, Request(bad), display, 1700000001);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_TRUE(first->valid);
  EXPECT_FALSE(second->valid);
  EXPECT_EQ(second->time, 1700000001);
  ASSERT_EQ(display.reports.size(), 2u);
  // The count is taken before the caller's pointer is released; afterwards only the report still
  // holds the set.
  const std::uint32_t findings = second->GetCount();
  second.reset();
  ASSERT_EQ(display.reports[1]->GetCount(), findings);
  EXPECT_EQ(display.reports[1]->time, 1700000001);
  EXPECT_EQ(Utf16ToUtf8(display.reports[1]->path), Utf16ToUtf8(bad));
  EXPECT_EQ(display.statusTexts,
            (std::vector<std::string>{"Validating: " + Utf16ToUtf8(good), "<idle>",
                                      "Validating: " + Utf16ToUtf8(bad), "<idle>"}));
}

TEST_F(XMLFileValidationTest, LimitedFindingsAreTheSameInTheReport) {
  std::string body;
  for (int i = 0; i < 150; ++i) body += "<from/>";
  const std::u16string path = WriteNote("many.xml", body);
  auto results = ValidateXMLFileWith(validator, Request(path, 100), display, 1);
  ASSERT_TRUE(results);
  ASSERT_EQ(display.reports.size(), 1u);
  EXPECT_EQ(display.reports[0], results) << "the report shares the frozen set";
  // One finding beyond the limit is accepted: 150 wrong elements with a limit of 100 may give up
  // to 101 findings, but not 150.
  EXPECT_LE(results->GetCount(), 101u);
  ASSERT_EQ(display.reports[0]->GetCount(), results->GetCount());
  for (std::uint32_t i = 0; i < results->GetCount(); ++i)
    EXPECT_EQ(display.reports[0]->GetAt(i)->description, results->GetAt(i)->description);
}

TEST_F(XMLFileValidationTest, AMissingFileIsReportedAndTheStatusReset) {
  // A file that cannot be found still gives a results object. The reason stands in its general
  // text, so callers must look at valid and not only at the pointer.
  auto results = ValidateXMLFileWith(validator, Request(u"/nonexistent/x.xml"), display, 1);
  ASSERT_TRUE(results);
  EXPECT_FALSE(results->valid);
  EXPECT_NE(Utf16ToUtf8(results->general).find("does not exist"), std::string::npos);
  EXPECT_EQ(display.statusTexts.back(), "<idle>");
}

TEST_F(XMLFileValidationTest, ANotReadyValidatorGivesNothing) {
  LXercesValidator unready;
  // Without Initialize the answer is a null pointer and no report is added, yet the status must
  // still end on the idle text.
  EXPECT_FALSE(ValidateXMLFileWith(unready, Request(u"/x.xml"), display, 1));
  EXPECT_TRUE(display.reports.empty());
  EXPECT_EQ(display.statusTexts.back(), "<idle>");
}

}  // namespace
