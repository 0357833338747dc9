/*
 * Checks the helpers that read task settings from XML, and the element a task creates for itself.
 * Each test parses a short literal with Parse, takes nodes out of the parser's document and hands
 * them to the function under test, so the parser has to stay in scope for as long as its nodes are
 * used. Xerces is set up once before the first test and shut down after the last one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "foundation/StringConvert.h"
#include "tasks/LTaskElement.h"

using namespace xercesc;

namespace {

// googletest takes ownership of the environment registered below and deletes it itself, so nothing
// here frees it.
class XercesEnvironment : public ::testing::Environment {
public:
  void SetUp() override { XMLPlatformUtils::Initialize(); }
  void TearDown() override { XMLPlatformUtils::Terminate(); }
};
::testing::Environment* const kXerces = ::testing::AddGlobalTestEnvironment(new XercesEnvironment);

// Parses `xml` without namespace processing; the parser owns the document.
std::unique_ptr<XercesDOMParser> Parse(const std::string& xml) {
  auto parser = std::make_unique<XercesDOMParser>();
  // With namespaces off, the undeclared prefix ds: and a name with two colons such as a:b:c parse
  // without an error, which the local name test relies on.
  parser->setDoNamespaces(false);
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "test");
  parser->parse(source);
  EXPECT_EQ(parser->getErrorCount(), 0u) << xml;
  return parser;
}

// Overrides Load and Run only, so CreateXML shows what the base class does for a task that has
// nothing of its own to save.
class NothingSavedTask : public LTaskElement {
public:
  NothingSavedTask() : LTaskElement(kTaskTypeCallWebService) {}
  bool Load(const DOMElement*) override { return false; }
  bool Run() override { return true; }
};

TEST(TaskElement, BooleanAttributesReadOnlyTrueAndOneAsTrue) {
  struct Case {
    const char* attribute;  // null: absent
    bool before;
    bool after;
  };
  // Text in the attribute overrides the default: "TRUE" and "1" give true, while "yes", "0" and "
  // true" with its leading blank turn a default of true into false. An empty or absent attribute
  // leaves the default alone, so those rows appear once with each default.
  const Case cases[] = {
      {"TRUE", false, true}, {"True", false, true},   {"1", false, true},     {"yes", true, false},
      {"0", true, false},    {"false", true, false},  {" true", true, false}, {"", false, false},
      {"", true, true},      {nullptr, false, false}, {nullptr, true, true},
  };
  for (const Case& c : cases) {
    const std::string xml = c.attribute ? std::string("<parameters flag=\"") + c.attribute + "\"/>"
                                        : std::string("<parameters/>");
    SCOPED_TRACE(xml + (c.before ? " default true" : " default false"));
    auto parser = Parse(xml);
    bool flag = c.before;
    LTaskElement::ReadBoolParameter(parser->getDocument()->getDocumentElement(), u"flag", flag);
    EXPECT_EQ(flag, c.after);
  }
  bool untouched = true;
  LTaskElement::ReadBoolParameter(nullptr, u"flag", untouched);
  EXPECT_TRUE(untouched);
}

TEST(TaskElement, NodeLocalNameDropsEverythingUpToTheFirstColon) {
  auto parser = Parse("<ds:Reference><a:b:c/><plain/></ds:Reference>");
  const DOMElement* root = parser->getDocument()->getDocumentElement();
  EXPECT_EQ(GetNodeLocalName(root), u"Reference");
  // Only the first colon cuts, so a:b:c keeps its second one and gives b:c.
  EXPECT_EQ(GetNodeLocalName(root->getFirstElementChild()), u"b:c");
  EXPECT_EQ(GetNodeLocalName(root->getLastElementChild()), u"plain");
  EXPECT_EQ(GetNodeLocalName(nullptr), u"");
}

TEST(TaskElement, ParametersAreFoundAnywhereBelowTheElement) {
  auto parser = Parse(
      "<batch_unit><folder><parameters which=\"first\"/></folder>"
      "<parameters which=\"second\"/></batch_unit>");
  const DOMElement* unit = parser->getDocument()->getDocumentElement();
  // The first match in document order wins: the element inside folder lies deeper than the direct
  // child but comes before it.
  const DOMElement* parameters = FindDescendantElement(unit, u"parameters");
  ASSERT_NE(parameters, nullptr);
  EXPECT_EQ(GetAttributeText(parameters, u"which"), u"first");
  EXPECT_EQ(GetAttributeText(parameters, u"absent"), u"");
  EXPECT_EQ(FindDescendantElement(unit, u"missing"), nullptr);
  // The search starts below the given element, so an element never finds itself.
  EXPECT_EQ(FindDescendantElement(parameters, u"parameters"), nullptr);
}

TEST(TaskElement, CreateXMLOfATaskThatSavesNothingIsAnEmptyTaskElement) {
  auto parser = Parse("<batch_settings/>");
  DOMDocument* document = parser->getDocument();
  NothingSavedTask task;
  DOMElement* element = task.CreateXML(document);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(std::u16string(element->getTagName()), u"task");
  EXPECT_FALSE(element->hasAttribute(u"type"));
  EXPECT_EQ(element->getFirstChild(), nullptr);
  // The new element belongs to the document but is not inserted; placing it in the tree is left to
  // the caller.
  EXPECT_EQ(element->getParentNode(), nullptr);
  EXPECT_EQ(task.CreateXML(nullptr), nullptr);
  EXPECT_EQ(task.GetTaskType(), kTaskTypeCallWebService);
}

}  // namespace
