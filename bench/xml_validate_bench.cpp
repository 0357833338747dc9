// Well-formedness check and XML Schema validation of a large document.
//   xml_validate_bench generate <file.xml> <file.xsd> <megabytes>
//   xml_validate_bench wf <file.xml>
//   xml_validate_bench xsd <file.xml> <file.xsd>
// Prints seconds, MB/s, the findings and the peak resident memory.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <xercesc/util/PlatformUtils.hpp>

#include "bench/BenchSupport.h"
#include "foundation/StringConvert.h"
#include "xml/validators/LXercesValidator.h"

namespace {

// The literal opens right after the parenthesis because an XML declaration must be the very first
// thing in a document; a line break before it would make the schema ill-formed. Generate writes
// its elements in the order of these sequences and with values of these types, so a change to an
// element, attribute or enumeration here needs the same change there, or the generated document no
// longer validates.
constexpr const char* kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" elementFormDefault="qualified">
  <xs:element name="orders">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="order" type="order" maxOccurs="unbounded"/>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
  <xs:complexType name="order">
    <xs:sequence>
      <xs:element name="customer" type="xs:string"/>
      <xs:element name="date" type="xs:date"/>
      <xs:element name="status">
        <xs:simpleType>
          <xs:restriction base="xs:string">
            <xs:enumeration value="open"/>
            <xs:enumeration value="shipped"/>
            <xs:enumeration value="closed"/>
          </xs:restriction>
        </xs:simpleType>
      </xs:element>
      <xs:element name="line" maxOccurs="unbounded">
        <xs:complexType>
          <xs:sequence>
            <xs:element name="sku" type="xs:token"/>
            <xs:element name="quantity" type="xs:positiveInteger"/>
            <xs:element name="price" type="xs:decimal"/>
          </xs:sequence>
          <xs:attribute name="n" type="xs:int" use="required"/>
        </xs:complexType>
      </xs:element>
      <xs:element name="note" type="xs:string" minOccurs="0"/>
    </xs:sequence>
    <xs:attribute name="id" type="xs:ID" use="required"/>
    <xs:attribute name="priority" type="xs:boolean"/>
  </xs:complexType>
</xs:schema>
)";

// Builds the orders as text in memory and moves them to disk in pieces. Every value derives from
// the order number i, so two calls with the same size give the same document.
int Generate(const char* xmlPath, const char* xsdPath, long megabytes) {
  std::ofstream(xsdPath) << kSchema;
  std::ofstream out(xmlPath, std::ios::binary);
  const std::uint64_t target = static_cast<std::uint64_t>(megabytes) * 1000 * 1000;
  std::uint64_t written = 0;
  std::string block = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orders>\n";
  static const char* kStatus[] = {"open", "shipped", "closed"};
  // The test counts the flushed bytes and the text still in the block, so a target below the flush
  // limit also ends the loop. It runs before an order is added, so the last order and the closing
  // tag may carry the file slightly past the target.
  for (std::uint64_t i = 0; written + block.size() < target; ++i) {
    // An xs:ID must be unique in the document and may not begin with a digit, hence the letter
    // before i.
    block += "  <order id=\"o" + std::to_string(i) + "\" priority=\"" +
             (i % 7 == 0 ? "true" : "false") + "\">\n";
    block += "    <customer>Customer &amp; Sons " + std::to_string(i % 9973) + "</customer>\n";
    // Months run from 10 to 12 and days from 10 to 27, so the date exists in each month and needs
    // no zero padding; order 20 gets month 12 and day 12.
    block += "    <date>2026-" + std::to_string(10 + i % 3) + "-" + std::to_string(10 + i % 18) +
             "</date>\n";
    block += std::string("    <status>") + kStatus[i % 3] + "</status>\n";
    for (int n = 1; n <= 3; ++n) {
      // For i = 7 and n = 2 this gives SKU-23, quantity 10 and price 17.95. The added 1 keeps the
      // quantity within 1 to 40, since xs:positiveInteger excludes 0.
      block += "    <line n=\"" + std::to_string(n) + "\"><sku>SKU-" + std::to_string(i * 3 + n) +
               "</sku><quantity>" + std::to_string(1 + (i + n) % 40) + "</quantity><price>" +
               std::to_string(3 + (i * n) % 500) + ".95</price></line>\n";
    }
    // The space after the second hex escape ends it; a hex digit there would be read as part of
    // the escape.
    if (i % 5 == 0) block += "    <note>Deliver before noon, caf\xc3\xa9 entrance.</note>\n";
    block += "  </order>\n";
    if (block.size() > (1 << 20)) {
      out << block;
      written += block.size();
      block.clear();
    }
  }
  block += "</orders>\n";
  out << block;
  return 0;
}

int Run(bool validate, const char* xmlPath, const char* xsdPath) {
  xercesc::XMLPlatformUtils::Initialize();
  int status = 0;
  {
    // The inner block destroys the validator and the results before Terminate runs, as Xerces
    // objects must not outlive it.
    LXercesValidator validator;
    validator.SetSAXMode(true);
    validator.Initialize(nullptr, nullptr, false);
    LValidateRequest request;
    request.path = Utf8ToUtf16(xmlPath);
    request.maximumFindings = 100;
    if (xsdPath) request.externalSchema = Utf8ToUtf16(xsdPath);
    // Only the call itself is timed: the validator's setup lies before the clock starts and the
    // size lookup after it stops.
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<LValidateResults> results =
        validate ? validator.Validate(request) : validator.CheckWellFormed(request);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream in(xmlPath, std::ios::binary | std::ios::ate);
    const double megabytes = static_cast<double>(in.tellg()) / 1e6;
    // Success needs a result object that is done and has the flag of the chosen mode; a run that
    // stopped early counts as failed whatever its flag says.
    const bool ok = results && results->done && (validate ? results->valid : results->wellFormed);
    std::printf(
        "%s: %.1f MB in %.2f s = %.1f MB/s, %s, %u findings, peak RSS %ld MB\n",
        validate ? "LXercesValidator::Validate (XSD, SAX)" : "LXercesValidator::CheckWellFormed",
        megabytes, seconds, megabytes / seconds,
        ok ? (validate ? "valid" : "well-formed") : "FAILED", results ? results->GetCount() : 0u,
        PeakRssKilobytes() / 1024);
    if (results && !ok) std::printf("%s\n", Utf16ToUtf8(results->general).c_str());
    status = ok ? 0 : 1;
  }
  xercesc::XMLPlatformUtils::Terminate();
  return status;
}

}  // namespace

// The counts include the program name, so generate needs 5. A wrong mode or count ends with status
// 2, apart from the 1 of a failed check.
int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "generate" && argc == 5) return Generate(argv[2], argv[3], std::atol(argv[4]));
  if (mode == "wf" && argc == 3) return Run(false, argv[2], nullptr);
  if (mode == "xsd" && argc == 4) return Run(true, argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: xml_validate_bench generate <file.xml> <file.xsd> <MB> | wf <file.xml> | "
               "xsd <file.xml> <file.xsd>\n");
  return 2;
}
