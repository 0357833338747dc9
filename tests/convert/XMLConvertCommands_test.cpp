// The XML conversion services and the DOM formatter: nothing a document names
// is fetched or opened, an expansion bomb ends the parse with a finding, and
// the formatter keeps the document's own declaration.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/convert/XMLConvertTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"
#include "xml/commands/FormatXMLDocument.h"
#include "xml/parsers/XMLParseSafety.h"

namespace {

// Stands in the local files that the documents point to. If it turns up in a result, a reader has
// opened one of them.
constexpr char kSecret[] = "SECRET-FILE-CONTENT";

// One of the three entry points, reduced to "text in, text and findings out".
struct EntryPoint {
  const char* name;
  std::function<XMLConvertRun(const std::string&)> run;
};

// The second parameter is ignored. It gives the function the same type as RunXMLToJSON, so that
// ExpandingReadersStopWithAFinding can put the addresses of both in one list.
XMLConvertRun RunFormat(const std::string& xml, const LXML2JSONSettings& = {}) {
  XMLConvertRun run;
  std::u16string formatted, errorText;
  run.results = FormatXMLDocument(Utf8ToUtf16(xml), formatted, errorText);
  run.ok = run.results && run.results->GetErrorCount() == 0;
  // The error text is joined on, so the searches below also cover what an error message might
  // quote.
  run.text = Utf16ToUtf8(formatted) + Utf16ToUtf8(errorText);
  return run;
}

// Lambdas, because RunXMLToJSON and RunFormat take settings too, and a default argument is lost
// when a function is called through std::function.
const EntryPoint kEntryPoints[] = {
    {"ConvertXMLToJSON", [](const std::string& xml) { return RunXMLToJSON(xml); }},
    {"PrettyPrintXMLWithSAX", [](const std::string& xml) { return RunPrettyPrint(xml); }},
    {"FormatXMLDocument", [](const std::string& xml) { return RunFormat(xml); }},
};

class XMLReadersFetchNothing : public ::testing::TestWithParam<EntryPoint> {
protected:
  testsupport::TempFolder folder_{"xmlfetch"};
  std::string root_ = folder_.path().string();
  testsupport::TestHttpServer server_{{"--record"}};
};

TEST_P(XMLReadersFetchNothing, LocalFilesNamedByEntities) {
  const std::string secret = folder_.Write("secret.txt", kSecret);
  const std::string dtd =
      folder_.Write("leak.dtd", std::string("<!ENTITY leak '") + kSecret + "'>");
  // Four ways to reach a file: an entity with a file URL, one with a bare path, a parameter entity
  // that pulls in declarations, and an external DTD. The last two would define the entity leak,
  // whose text is the secret.
  const std::string documents[] = {
      "<!DOCTYPE r [<!ENTITY e SYSTEM 'file://" + secret + "'>]><r>&e;</r>",
      "<!DOCTYPE r [<!ENTITY e SYSTEM '" + secret + "'>]><r a='1'>&e;</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM 'file://" + dtd + "'> %p;]><r>&leak;</r>",
      "<!DOCTYPE r SYSTEM 'file://" + dtd + "'><r>&leak;</r>",
  };
  for (const std::string& xml : documents) {
    XMLConvertRun run = GetParam().run(xml);
    // Whether the reader accepts the document is left open on purpose; what counts is that the
    // content does not come out.
    EXPECT_EQ(run.text.find(kSecret), std::string::npos) << xml << "\n" << run.text;
  }
}

TEST_P(XMLReadersFetchNothing, LoopbackURLsNamedByTheDocument) {
  // Without a running server the empty list of requests at the end would prove nothing.
  ASSERT_TRUE(server_.running());
  const std::string url = server_.Url("/ok");
  const std::string documents[] = {
      "<!DOCTYPE r SYSTEM '" + url + "'><r/>",
      "<!DOCTYPE r PUBLIC '-//T//DTD T//EN' '" + url + "'><r/>",
      "<!DOCTYPE r [<!ENTITY e SYSTEM '" + url + "'>]><r>&e;</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + url + "'> %p;]><r/>",
      "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      "xsi:noNamespaceSchemaLocation='" +
          url + "'/>",
  };
  for (const std::string& xml : documents) {
    XMLConvertRun run = GetParam().run(xml);
    EXPECT_EQ(run.text.find("hello"), std::string::npos) << xml;
  }
  // Stronger than the search in the output: a request whose answer was thrown away would still be
  // listed here.
  EXPECT_TRUE(server_.Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(All, XMLReadersFetchNothing, ::testing::ValuesIn(kEntryPoints),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds nine levels, each made of ten references to the one below, so a text of a few hundred
// bytes would grow to 10^9 copies of "lol" through &l9;.
std::string Bomb() {
  std::string xml = "<!DOCTYPE r [<!ENTITY l0 'lol'>";
  for (int i = 1; i < 10; ++i) {
    xml += "<!ENTITY l" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) xml += "&l" + std::to_string(i - 1) + ";";
    xml += "'>";
  }
  return xml + "]><r>&l9;</r>";
}

bool HasExpansionFinding(const LXercesValidateResults& results) {
  for (std::uint32_t i = 0; i < results.GetCount(); ++i) {
    // Looks for the words of the message, as a mere count of errors could not tell the limit from
    // a syntax error.
    if (results.GetAt(i)->description.find(u"entity expansions") != std::u16string::npos)
      return true;
  }
  return false;
}

// Each expansion makes a reader with large buffers, which the sanitizer makes
// slow; the shared limit is lowered while the test runs, as the mechanism is
// the same for any limit.
class ScopedExpansionLimit {
public:
  explicit ScopedExpansionLimit(XMLSize_t limit) {
    GetXMLSecurityManager()->setEntityExpansionLimit(limit);
  }
  // Puts back the program's constant and not the value found at construction, so two of these
  // objects must not be nested.
  ~ScopedExpansionLimit() {
    GetXMLSecurityManager()->setEntityExpansionLimit(kXMLEntityExpansionLimit);
  }
};

TEST(XMLExpansionBomb, ExpandingReadersStopWithAFinding) {
  ScopedExpansionLimit limit(2000);
  for (const auto& read : {&RunXMLToJSON, &RunFormat}) {
    // The settings are passed as {} because a call through a function pointer knows no default
    // arguments.
    XMLConvertRun run = read(Bomb(), {});
    EXPECT_FALSE(run.ok);
    ASSERT_TRUE(run.results);
    EXPECT_TRUE(HasExpansionFinding(*run.results));
    // The document itself has "lol" once, so three in a row could come just from expanded text.
    EXPECT_EQ(run.text.find("lollollol"), std::string::npos);
  }
}

TEST(XMLExpansionBomb, PrettyPrinterExpandsNothing) {
  // Runs without a lowered limit: the printer writes &l9; as it stands and so meets no expansion
  // to count.
  XMLConvertRun run = RunPrettyPrint(Bomb());
  EXPECT_TRUE(run.ok);
  EXPECT_NE(run.text.find("<r>&l9;</r>"), std::string::npos);
}

TEST(XMLConvertCommands, ReadsFilesByPath) {
  testsupport::TempFolder folder{"xmlpath"};
  const std::u16string path = Utf8ToUtf16(folder.Write("in.xml", "<r><a>1</a></r>"));
  LMemChunkBuffer output;
  std::unique_ptr<LXercesValidateResults> results;
  // With null for the text, the services read the file at the path.
  EXPECT_TRUE(ConvertXMLToJSON(nullptr, path, output, results, {}, nullptr));
  EXPECT_EQ(BufferUtf8(output), "{\n  \"r\":\n  {\n    \"a\": 1\n  }\n}");
  LMemChunkBuffer printed;
  EXPECT_TRUE(PrettyPrintXMLWithSAX(nullptr, path, printed, results, {}, nullptr));
  EXPECT_EQ(BufferUtf8(printed),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n  <a>1</a>\n</r>\n");
  // The results object is the one the printer used before, so the error count below also shows
  // that the call fills it anew.
  EXPECT_FALSE(ConvertXMLToJSON(nullptr, Utf8ToUtf16(folder.path().string() + "/missing.xml"),
                                output, results, {}, nullptr));
  EXPECT_GT(results->GetErrorCount(), 0);
}

TEST(XMLConvertCommands, PrettyPrintKeepsTheDoctypeOfAnEncodedFile) {
  testsupport::TempFolder folder{"xmlpath"};
  // E9 is U+00E9 in ISO 8859-1. The DOCTYPE has to be decoded by the file's encoding just like the
  // content, since both come out as C3 A9 under a declaration that now says UTF-8.
  const std::string doctype = "<!DOCTYPE r [<!ENTITY e \"\xE9t\xE9\">]>";
  const std::u16string path = Utf8ToUtf16(folder.Write(
      "latin.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>" + doctype + "<r>&e;\xE9</r>"));
  LMemChunkBuffer printed;
  std::unique_ptr<LXercesValidateResults> results;
  EXPECT_TRUE(PrettyPrintXMLWithSAX(nullptr, path, printed, results, {}, nullptr));
  EXPECT_EQ(
      BufferUtf8(printed),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r [<!ENTITY e \"\xC3\xA9t\xC3\xA9\">]>"
      "\n<r>&e;\xC3\xA9</r>\n");
}

TEST(FormatXMLDocument, KeepsTheDeclarationAsWritten) {
  XMLConvertRun run =
      RunFormat("<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?><r><a>x</a></r>");
  EXPECT_TRUE(run.ok);
  // rfind with position 0 tests for the beginning of the text. Just the quotes change; the
  // encoding name stays although the result is UTF-16 in memory.
  EXPECT_EQ(
      run.text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<r>", 0),
      0u)
      << run.text;
}

TEST(FormatXMLDocument, NoDeclarationGivesNone) {
  XMLConvertRun run = RunFormat("<r>\n      <a>x</a>\n   <b/></r>");
  EXPECT_TRUE(run.ok);
  // Whitespace between elements is not kept; the serializer indents instead.
  EXPECT_EQ(run.text, "<r>\n  <a>x</a>\n  <b/>\n</r>\n");
}

TEST(FormatXMLDocument, ErrorsLeaveTheTextAlone) {
  // Starts with a value so that a write on failure is seen; a caller can count on its old text
  // after an error.
  std::u16string formatted = u"untouched", errorText;
  std::unique_ptr<LXercesValidateResults> results =
      FormatXMLDocument(u"<r><a></r>", formatted, errorText);
  ASSERT_TRUE(results);
  EXPECT_GT(results->GetErrorCount(), 0);
  EXPECT_EQ(formatted, u"untouched");
}

}  // namespace
