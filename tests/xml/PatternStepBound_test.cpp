// Pattern facets whose matching backtracks without end are cut off by a step
// bound: the value is reported, and validation goes on.
#include "xml/validators/PatternStepBound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <xercesc/util/regx/RegularExpression.hpp>

#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// Each test writes a schema and a document through the base fixture's Write, validates the pair
// with a fresh validator, and judges the run by the text of its findings.
class PatternStepBoundTest : public XMLFileTest {
protected:
  // Type 'p' carries the pattern and is used by both the attribute 'a' and the element 'v', so one
  // document can put values through the facet in both places. The pattern goes unescaped into a
  // single-quoted attribute, so it must not contain an apostrophe, '&' or '<'.
  std::unique_ptr<LValidateResults> Validate(const std::string& pattern,
                                             const std::string& document) {
    return ValidateWith(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
        "<xs:simpleType name='p'><xs:restriction base='xs:string'>"
        "<xs:pattern value='" +
            pattern +
            "'/></xs:restriction></xs:simpleType>"
            "<xs:element name='r'><xs:complexType><xs:sequence>"
            "<xs:element name='v' type='p' maxOccurs='unbounded'/></xs:sequence>"
            "<xs:attribute name='a' type='p'/></xs:complexType></xs:element></xs:schema>",
        document);
  }

  std::unique_ptr<LValidateResults> ValidateWith(const std::string& schema,
                                                 const std::string& document) {
    LXercesValidator validator;
    validator.SetSAXMode(true);
    EXPECT_TRUE(validator.Initialize(nullptr, nullptr, false));
    LValidateRequest request;
    request.path = Write("doc.xml", document);
    request.externalSchema = Write("s.xsd", schema);
    return validator.Validate(request);
  }

  // Joins the error findings in the order they were reported, each closed by a newline, and leaves
  // out the other kinds. An empty string therefore means that there was no error, which
  // IntegerTypesKeepTheirFindings relies on.
  static std::string Errors(const LValidateResults& results) {
    std::string all;
    for (const auto& f : results.findings)
      if (f->kind == kValidateResultError) all += Utf16ToUtf8(f->description) + "\n";
    return all;
  }

  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after the last hit, not after its end, so overlapping hits
    // count too: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }
};

TEST_F(PatternStepBoundTest, TheMatcherRunsThroughTheBound) {
  EXPECT_TRUE(InstallXMLPatternStepBound());
}

TEST_F(PatternStepBoundTest, BacktrackingValuesAreRefusedAndValidationGoesOn) {
  // 40 characters take the library about 2^40 steps without the bound.
  const std::string runaway(40, 'a');
  // The bound grows with the value: a fixed part plus a share for each character, here 40 shares.
  // It is computed from the header's constants, so the expected message follows when they change.
  const std::string bound =
      std::to_string(kXMLPatternStepLimit + kXMLPatternStepsPerCharacter * runaway.size());
  // The missing final 'b' is what makes the value expensive: the match can fail only after the
  // ways of splitting the letters into "a" and "aa" have been tried. "aaa" has three of them
  // (a-a-a, a-aa, aa-a), and the number grows exponentially with the length.
  auto results =
      Validate("(a|aa)+b", "<r a='" + runaway + "'><v>" + runaway + "</v><v>aab</v><v>c</v></r>");
  ASSERT_TRUE(results);
  EXPECT_FALSE(results->valid);
  const std::string errors = Errors(*results);
  const std::string refusal = "value '" + runaway +
                              "' is invalid for the pattern facet '(a|aa)+b': "
                              "matching it took more than " +
                              bound + " steps, so it is refused";
  // The attribute and the first element; "aab" matches; "c" fails the
  // facet as usual after the refusals.
  EXPECT_EQ(Count(errors, refusal), 2u) << errors;
  // One ordinary mismatch, for "c", also shows that a refused value is not reported a second time
  // as a plain mismatch.
  EXPECT_EQ(Count(errors, "does not match regular expression facet"), 1u) << errors;
  EXPECT_NE(errors.find("value 'c' does not match"), std::string::npos) << errors;
}

TEST_F(PatternStepBoundTest, LongValuesOfSimplePatternsStayWithinTheBound) {
  // Each character costs a few steps, far below the bound.
  const std::string letters(100000, 'q');
  // The third pattern fails by backtracking: 'q*' takes all 100000 letters, finds no 'x', and
  // gives them back one at a time. That work grows with the length of the value, not
  // exponentially, so the result must be an ordinary mismatch and not a refusal.
  const struct {
    std::string pattern;
    std::string value;
    bool valid;
  } cases[] = {
      {"[a-z]+", letters, true},
      {"(q|r)*", letters, true},
      {"q*x", letters, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto results = Validate(c.pattern, "<r><v>" + c.value + "</v></r>");
    ASSERT_TRUE(results);
    // The message is cut to 400 characters because an error can quote the whole value of 100000
    // letters.
    EXPECT_EQ(results->valid, c.valid) << Errors(*results).substr(0, 400);
    EXPECT_EQ(Errors(*results).find("steps, so it is refused"), std::string::npos);
  }
}

// The integer types' pattern is answered without the library's matcher for
// values of digits; every answer is the one of the same pattern written so
// that the library matches it.
TEST_F(PatternStepBoundTest, TheIntegerPatternAnswersAsTheLibrary) {
  // "[0-9]+" and "[0-9][0-9]*" accept the same strings, so the two objects differ only in the text
  // of their pattern. The option "X" selects XML Schema syntax, where the whole value must match:
  // "1+" and " 1" fail although each contains a digit.
  const xercesc::RegularExpression integer(u"[+\\-]?[0-9]+", u"X");
  const xercesc::RegularExpression library(u"[+\\-]?[0-9][0-9]*", u"X");
  const struct {
    std::u16string value;
    bool matches;
  } cases[] = {
      {u"0", true},
      {u"-0", true},
      {u"+12", true},
      {u"007", true},
      {u"99999999999999999999999", true},
      {u"", false},
      {u"+", false},
      {u"-", false},
      {u"+-1", false},
      {u"1+", false},
      {u"1.0", false},
      {u" 1", false},
      {u"1 ", false},
      {u"\n1", false},
      {u"x", false},
      {u"\u0661", false},
      {u"\uFF11", false},
      {u"1\u0661", false},
  };
  // Both objects are held against the table, not merely against each other, so an answer that is
  // wrong in the same way on both sides fails as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.value));
    EXPECT_EQ(integer.matches(c.value.c_str()), c.matches);
    EXPECT_EQ(library.matches(c.value.c_str()), c.matches);
  }
}

TEST_F(PatternStepBoundTest, IntegerTypesKeepTheirFindings) {
  const std::string schema =
      "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
      "<xs:simpleType name='small'><xs:restriction base='xs:int'>"
      "<xs:maxInclusive value='10'/></xs:restriction></xs:simpleType>"
      "<xs:element name='r'><xs:complexType><xs:sequence>"
      "<xs:element name='p' type='xs:positiveInteger' maxOccurs='unbounded'/></xs:sequence>"
      "<xs:attribute name='i' type='xs:int'/><xs:attribute name='s' type='small'/>"
      "<xs:attribute name='b' type='xs:byte'/></xs:complexType></xs:element></xs:schema>";
  // The errors are compared as one exact string, so their wording, number and order all count. The
  // first document sits on the limits: -2147483648 is the least xs:int, -128 the least xs:byte,
  // and '+10' equals the inclusive maximum of 'small'. ' 5 ' passes because integer types collapse
  // white space before the pattern is applied. '-0' satisfies the pattern but is zero, so it fails
  // on minInclusive instead. The bytes D9 A1 are U+0661 in UTF-8, a digit outside 0-9.
  const struct {
    std::string document;
    std::string errors;
  } cases[] = {
      {"<r i='-2147483648' s='+10' b='-128'><p>007</p><p>+1</p><p> 5 </p>"
       "<p>99999999999999999999</p></r>",
       ""},
      {"<r><p>0</p><p>1.0</p><p>\xD9\xA1</p><p>-</p></r>",
       "value '0' must be greater than or equal to minInclusive facet value '1'\n"
       "value '1.0' does not match regular expression facet '[+\\-]?[0-9]+'\n"
       "value '\xD9\xA1' does not match regular expression facet '[+\\-]?[0-9]+'\n"
       "value '-' does not match regular expression facet '[+\\-]?[0-9]+'\n"},
      {"<r i='2147483648' s='11' b='128'><p>-0</p></r>",
       "value '2147483648' must be less than or equal to maxInclusive facet value "
       "'2147483647'\n"
       "value '11' must be less than or equal to maxInclusive facet value '10'\n"
       "value '128' must be less than or equal to maxInclusive facet value '127'\n"
       "value '-0' must be greater than or equal to minInclusive facet value '1'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    auto results = ValidateWith(schema, c.document);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->valid, c.errors.empty());
    EXPECT_EQ(Errors(*results), c.errors);
  }
}

}  // namespace
