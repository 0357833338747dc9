// The built-in integer types and xs:decimal check plain values quickly; every verdict and
// message must be the library's own. Each built-in type is compared with a
// type of the schema that has the same facets, which the library checks.
#include "xml/validators/IntegerValueCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringConvert.h"
#include "tests/xml/XMLTestSupport.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// Pairs a type that the quick check handles with a restriction of xs:decimal that accepts the same
// values, so that the library's verdict on the second can serve as the expected result for the
// first.
struct LTwin {
  std::string builtIn;  // the type checked quickly
  std::string facets;   // the same value space as facets of xs:decimal
};

// The pattern allows an optional sign and digits, so "1.0" is refused although its value is whole.
// The hyphen is escaped because it stands inside a character class.
const std::string kPattern = "<xs:fractionDigits value='0'/><xs:pattern value='[+\\-]?[0-9]+'/>";

// An empty string leaves that side unbounded: Bounds("1", "") gives the integer facets and a lower
// bound of 1. Both bounds are inclusive.
std::string Bounds(const std::string& low, const std::string& high) {
  std::string facets = kPattern;
  if (!low.empty()) facets += "<xs:minInclusive value='" + low + "'/>";
  if (!high.empty()) facets += "<xs:maxInclusive value='" + high + "'/>";
  return facets;
}

// The order matters: an entry's index decides its element names and the lines on which it stands
// in the document. xs:decimal has no facets because its twin is a plain restriction of the same
// type.
const std::vector<LTwin>& Twins() {
  static const std::vector<LTwin> twins = {
      {"xs:decimal", ""},
      {"xs:integer", Bounds("", "")},
      {"xs:nonPositiveInteger", Bounds("", "0")},
      {"xs:negativeInteger", Bounds("", "-1")},
      {"xs:long", Bounds("-9223372036854775808", "9223372036854775807")},
      {"xs:int", Bounds("-2147483648", "2147483647")},
      {"xs:short", Bounds("-32768", "32767")},
      {"xs:byte", Bounds("-128", "127")},
      {"xs:nonNegativeInteger", Bounds("0", "")},
      {"xs:unsignedLong", Bounds("0", "18446744073709551615")},
      {"xs:unsignedInt", Bounds("0", "4294967295")},
      {"xs:unsignedShort", Bounds("0", "65535")},
      {"xs:unsignedByte", Bounds("0", "255")},
      {"xs:positiveInteger", Bounds("1", "")},
      // A type of the schema derived from a built-in one: the built-in
      // type checks the value as its base.
      {"small", Bounds("-2147483648", "10")},
  };
  return twins;
}

class IntegerValueCheckTest : public XMLFileTest {
protected:
  // The error descriptions of a document with the value once for each
  // built-in type and once for its twin, by line: line 2 + 2k holds the
  // built-in type k, the line after it its twin.
  std::map<std::uint32_t, std::string> Errors(const std::string& value) {
    // The declarations form a sequence, so the document must hold the elements in the same order.
    // One loop writes both texts and keeps them in step.
    std::string schema =
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
        "<xs:simpleType name='small'><xs:restriction base='xs:int'>"
        "<xs:maxInclusive value='10'/></xs:restriction></xs:simpleType>"
        "<xs:element name='r'><xs:complexType><xs:sequence>";
    std::string document = "<r>\n";
    for (std::size_t k = 0; k < Twins().size(); ++k) {
      const std::string b = "b" + std::to_string(k), t = "t" + std::to_string(k);
      schema += "<xs:element name='" + b + "' type='" + Twins()[k].builtIn + "'/>";
      schema += "<xs:element name='" + t + "'><xs:simpleType><xs:restriction base='xs:decimal'>" +
                Twins()[k].facets + "</xs:restriction></xs:simpleType></xs:element>";
      document += "<" + b + ">" + value + "</" + b + ">\n<" + t + ">" + value + "</" + t + ">\n";
    }
    schema += "</xs:sequence></xs:complexType></xs:element></xs:schema>";
    document += "</r>";
    LXercesValidator validator;
    validator.SetSAXMode(true);
    EXPECT_TRUE(validator.Initialize(nullptr, nullptr, false));
    LValidateRequest request;
    request.path = Write("doc.xml", document);
    // The schema is handed over with the request; the document itself does not name one.
    request.externalSchema = Write("s.xsd", schema);
    std::unique_ptr<LValidateResults> results = validator.Validate(request);
    std::map<std::uint32_t, std::string> errors;
    EXPECT_TRUE(results && results->done);
    // The expectation above records a failure but does not stop, so a null result has to be caught
    // here before it is dereferenced.
    if (!results) return errors;
    // One value can break several facets. Their messages are joined in the order reported, so that
    // the comparison covers their number and order as well as their text.
    for (const auto& f : results->findings)
      if (f->kind == kValidateResultError) errors[f->line] += Utf16ToUtf8(f->description) + "\n";
    return errors;
  }
};

// If the quick check were not in place, the library would judge both sides of the comparison below
// and they could agree without testing anything. This makes sure that the installation succeeds.
TEST_F(IntegerValueCheckTest, TheLibrarysChecksRunThroughOurs) {
  EXPECT_TRUE(InstallXMLIntegerValueCheck());
}

TEST_F(IntegerValueCheckTest, EveryVerdictAndMessageIsTheLibrarys) {
  // The integers sit on the limits of the fixed-size types and one step beyond, such as 127 and
  // 128 for xs:byte. Around them are runs of 18 and 19 digits, leading zeros that make a small
  // value long, signed zeros, surrounding blanks, and forms that are valid for xs:decimal alone or
  // for no type.
  const std::string values[] = {"0",
                                "-0",
                                "+0",
                                "1",
                                "-1",
                                "10",
                                "11",
                                "127",
                                "128",
                                "-128",
                                "-129",
                                "255",
                                "256",
                                "32767",
                                "32768",
                                "-32769",
                                "65535",
                                "65536",
                                "2147483647",
                                "2147483648",
                                "-2147483648",
                                "-2147483649",
                                "4294967295",
                                "4294967296",
                                "999999999999999999",
                                "-999999999999999999",
                                "1000000000000000000",
                                "9223372036854775807",
                                "9223372036854775808",
                                "-9223372036854775809",
                                "18446744073709551615",
                                "18446744073709551616",
                                "00000000000000000000000000042",
                                "-0000000000000000000000000000",
                                " 7 ",
                                "1.0",
                                "1.",
                                "",
                                "+",
                                "-",
                                "x",
                                "1e3",
                                "+-1",
                                "\xD9\xA1",
                                "1.5",
                                "-0.25",
                                "+00.500",
                                "123456789012345678901234567890.123456789",
                                ".5",
                                "-.5",
                                "5.",
                                "1.2.3",
                                "1,5",
                                "0x10",
                                "1.5 ",
                                "\xEF\xBC\x91.5"};
  for (const std::string& value : values) {
    SCOPED_TRACE("value '" + value + "'");
    const std::map<std::uint32_t, std::string> errors = Errors(value);
    for (std::uint32_t k = 0; k < Twins().size(); ++k) {
      SCOPED_TRACE(Twins()[k].builtIn);
      const auto builtIn = errors.find(2 + 2 * k);
      const auto twin = errors.find(3 + 2 * k);
      // No entry for a line means that the value was accepted. It becomes an empty string, so a
      // value accepted on one side and refused on the other also shows as a difference.
      const std::string got = builtIn == errors.end() ? "" : builtIn->second;
      const std::string want = twin == errors.end() ? "" : twin->second;
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
