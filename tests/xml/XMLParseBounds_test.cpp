// Documents built to make a parse run for ever or take all memory end with a
// finding in every XML pass instead.
#include "xml/parsers/XMLParseBounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/catalog/LXMLCatalog.h"
#include "xml/parsers/LXMLInfo.h"
#include "xml/validators/LXercesValidator.h"

namespace {

std::string Repeat(const std::string& text, std::size_t times) {
  std::string all;
  all.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

// Parameter entities nested ten by ten, declared in `order` (the deepest
// last when `topDown`), then referenced once.
std::string NestedParameterEntities(bool topDown) {
  std::vector<std::string> declarations = {"<!ENTITY % e0 ''>"};
  for (int i = 1; i <= 12; ++i)
    declarations.push_back("<!ENTITY % e" + std::to_string(i) + " '" +
                           Repeat("&#37;e" + std::to_string(i - 1) + ";", 10) + "'>");
  std::string subset;
  if (topDown)
    for (auto it = declarations.rbegin(); it != declarations.rend(); ++it) subset += *it;
  else
    for (const auto& d : declarations) subset += d;
  return "<!DOCTYPE r [" + subset + "%e12;]><r/>";
}

std::string LargeEntityUsedOften(bool inAttribute) {
  const std::string refs = Repeat("&big;", 1000);
  return "<!DOCTYPE r [<!ENTITY big '" + std::string(100000, 'x') + "'>]>" +
         (inAttribute ? "<r a='" + refs + "'/>" : "<r>" + refs + "</r>");
}

// A parameter entity of a million characters referenced `times` times at the
// top of the internal subset: each reference alone is fine, together they
// bring in more than ten million characters.
std::string LargeParameterEntityReferencedOften(std::size_t times) {
  return "<!DOCTYPE r [<!ENTITY % big '<!--" + std::string(1000000, 'x') + "-->'>" +
         Repeat("%big;", times) + "]><r/>";
}

struct Hostile {
  const char* name;
  std::string text;
  std::string said;  // the start of the finding or general text
};

std::vector<Hostile> HostileDocuments() {
  return {
      {"nested parameter entities", NestedParameterEntities(false), "The entity 'e"},
      {"nested parameter entities declared top-down", NestedParameterEntities(true),
       "The entity 'e"},
      {"a large entity used often in an attribute", LargeEntityUsedOften(true), "entity"},
      {"a large entity used often in content", LargeEntityUsedOften(false), "entity"},
      {"a large parameter entity referenced often", LargeParameterEntityReferencedOften(20),
       "Expanding the parameter entity 'big' once more"},
      {"deep elements", Repeat("<a>", 3000) + Repeat("</a>", 3000), "Elements nest deeper"},
  };
}

class XMLParseBoundsTest : public XMLFileTest {
protected:
  static bool Says(const LValidateResults& results, const std::string& text) {
    const std::u16string wanted = Utf8ToUtf16(text);
    if (results.general.find(wanted) != std::u16string::npos) return true;
    for (const auto& f : results.findings)
      if (f->description.find(wanted) != std::u16string::npos) return true;
    return false;
  }
};

TEST_F(XMLParseBoundsTest, HostileDocumentsEndWithAFindingInEveryPass) {
  for (const Hostile& h : HostileDocuments()) {
    SCOPED_TRACE(h.name);
    LValidateRequest request;
    request.path = Write("hostile.xml", h.text);
    // Any "r", and "a" in "a": every document gets parsed.
    request.externalSchema = Write(
        "any.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r'/>"
        "<xs:element name='a'><xs:complexType><xs:sequence><xs:element ref='a' minOccurs='0'/>"
        "</xs:sequence></xs:complexType></xs:element></xs:schema>");
    for (bool sax : {true, false}) {
      LXercesValidator validator;
      validator.SetSAXMode(sax);
      ASSERT_TRUE(validator.Initialize(nullptr, nullptr, false));
      auto checked = validator.CheckWellFormed(request);
      ASSERT_TRUE(checked);
      EXPECT_FALSE(checked->wellFormed);
      EXPECT_TRUE(Says(*checked, h.said)) << Utf16ToUtf8(checked->general);
      auto validated = validator.Validate(request);
      ASSERT_TRUE(validated);
      EXPECT_FALSE(validated->valid);
      EXPECT_TRUE(Says(*validated, h.said)) << Utf16ToUtf8(validated->general);
    }
    LXMLInfo info;
    ReadXMLInfo(nullptr, request.path, info, nullptr, false);
  }
}

TEST_F(XMLParseBoundsTest, OrdinaryEntitiesAndDepthsPass) {
  const std::string documents[] = {
      // A 1000-character entity used 5000 times: five million characters.
      "<!DOCTYPE r [<!ENTITY e '" + std::string(1000, 'x') + "'>]><r a='&e;'>" +
          Repeat("&e;", 5000) + "</r>",
      Repeat("<a>", 2000) + Repeat("</a>", 2000),
      "<!DOCTYPE r [<!ENTITY % a '<!ELEMENT r EMPTY>'><!ENTITY % b '&#37;a;'>%b;]><r/>",
      // Nine million characters, and small entities referenced many times.
      LargeParameterEntityReferencedOften(9),
      "<!DOCTYPE r [<!ENTITY % c '<!-- c -->'><!ENTITY % e ''>" + Repeat("%c;%e;", 500) + "]><r/>",
  };
  for (const std::string& text : documents) {
    SCOPED_TRACE(text.substr(0, 60));
    LValidateRequest request;
    request.path = Write("fine.xml", text);
    LXercesValidator validator;
    ASSERT_TRUE(validator.Initialize(nullptr, nullptr, false));
    auto checked = validator.CheckWellFormed(request);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(checked->wellFormed) << Utf16ToUtf8(checked->general);
  }
}

TEST_F(XMLParseBoundsTest, AHostileCatalogDoesNotLoad) {
  for (const Hostile& h : HostileDocuments()) {
    SCOPED_TRACE(h.name);
    LXMLCatalog catalog;
    catalog.SetPath(Write("validation_catalog.xml", h.text));
    EXPECT_FALSE(catalog.Load());
    EXPECT_FALSE(catalog.HasEntries());
  }
}

}  // namespace
