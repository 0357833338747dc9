// Schemas whose content models or patterns the library would take unbounded
// time over are bounded before it reads them.
#include "xml/validators/SchemaTextBounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/validators/LXercesValidator.h"

namespace {

std::string Schema(const std::string& content) {
  return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n" + content + "\n</xs:schema>";
}

// The pattern is inserted without escaping, so it must not contain an apostrophe, '&' or '<'.
std::string PatternSchema(const std::string& pattern) {
  return Schema(
      "<xs:element name='r'><xs:simpleType><xs:restriction base='xs:string'>"
      "<xs:pattern value='" +
      pattern +
      "'/></xs:restriction></xs:simpleType>"
      "</xs:element>");
}

class SchemaTextBoundsTest : public XMLFileTest {
protected:
  std::unique_ptr<LValidateResults> Validate(const std::string& schema,
                                             const std::string& document) {
    LXercesValidator validator;
    validator.SetSAXMode(true);
    EXPECT_TRUE(validator.Initialize(nullptr, nullptr, false));
    LValidateRequest request;
    request.path = Write("doc.xml", document);
    request.externalSchema = Write("s.xsd", schema);
    return validator.Validate(request);
  }

  // Puts the general text first and then one line for each finding, led by the number of its kind.
  // Findings of every kind are included, so a notice about a schema that still validates can be
  // found too.
  static std::string Findings(const LValidateResults& results) {
    std::string all = Utf16ToUtf8(results.general);
    for (const auto& f : results.findings)
      all += "\n" + std::to_string(f->kind) + ": " + Utf16ToUtf8(f->description);
    return all;
  }
};

TEST_F(SchemaTextBoundsTest, HugeOccurrenceCountsAreBounded) {
  // The count 99999999999 does not fit into 32 bits, whose largest unsigned value is 4294967295.
  const std::string group =
      "<xs:element name='r'><xs:complexType><xs:sequence maxOccurs='99999999999'>"
      "<xs:element name='a'/></xs:sequence></xs:complexType></xs:element>";
  auto huge = Validate(Schema(group), "<r><a/><a/><a/></r>");
  ASSERT_TRUE(huge);
  // Bounding maxOccurs must not turn the document down: three 'a' elements still fit, and the
  // changed count is only reported.
  EXPECT_TRUE(huge->valid) << Findings(*huge);
  const std::string said = Findings(*huge);
  // The particle appears in the message with its markup escaped, so the search text holds '&lt;'
  // and '&gt;' rather than angle brackets.
  EXPECT_NE(said.find("maxOccurs='99999999999' of the particle &lt;xs:sequence&gt; (line 2)"),
            std::string::npos)
      << said;

  // With a huge minOccurs a single 'a' is still too few, so the document stays invalid while the
  // finding names the count.
  auto required =
      Validate(Schema("<xs:element name='r'><xs:complexType><xs:sequence>"
                      "<xs:element name='a' minOccurs='99999999999' maxOccurs='unbounded'/>"
                      "</xs:sequence></xs:complexType></xs:element>"),
               "<r><a/></r>");
  ASSERT_TRUE(required);
  EXPECT_FALSE(required->valid);
  EXPECT_NE(Findings(*required).find("minOccurs='99999999999' of the particle "
                                     "&lt;xs:element name=&#39;a&#39;&gt;"),
            std::string::npos)
      << Findings(*required);

  // Counts up to the limit are the schema's own.
  auto counted = Validate(
      Schema("<xs:element name='r'><xs:complexType><xs:sequence>"
             "<xs:element name='a' maxOccurs='2'/></xs:sequence></xs:complexType></xs:element>"),
      "<r><a/><a/><a/></r>");
  ASSERT_TRUE(counted);
  EXPECT_FALSE(counted->valid);
}

TEST_F(SchemaTextBoundsTest, PatternsThatRepeatARepetitionAreRefused) {
  // None of the refused patterns would match 32 letters 'a' anyway: the first lacks its 'b', the
  // second its 'x', the third any 'ab'. The verdict alone cannot tell a refusal from a mismatch,
  // hence the separate check for the message. The pattern "([a-z]+\.)*[a-z]+" also repeats a
  // repetition but must pass: each round has to end in a dot, which leaves one way to split a
  // value.
  const std::string value = std::string(32, 'a');
  const struct {
    std::string pattern;
    bool refused;
    bool valid;
  } cases[] = {
      {"(a+)+b", true, false}, {"x([0-9]*)*", true, false},         {"((ab)+){2,}", true, false},
      {"(a|b)+", false, true}, {"([a-z]+\\.)*[a-z]+", false, true}, {"a+", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto results = Validate(PatternSchema(c.pattern), "<r>" + value + "</r>");
    ASSERT_TRUE(results);
    EXPECT_EQ(results->valid, c.valid) << Findings(*results);
    const bool named =
        Findings(*results).find("The pattern facet '" + c.pattern + "'") != std::string::npos;
    EXPECT_EQ(named, c.refused) << Findings(*results);
  }
}

}  // namespace
