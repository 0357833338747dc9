/*
 * Checks the diagnostics reports made from a record of signature check results, in JSON, XML and
 * HTML, and the writing of them to a file. The fixture fills one fixed record, and a test for each
 * format compares the output with literal text, so a changed space, line end or escape in the
 * formatter shows up as a failure. The remaining tests cover an empty record, the choice of a
 * format by file extension, the severity names, and failing or unusual output paths.
 */
#include "dsig/DiagnosticsReport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "dsig/DiagnosticFindings.h"
#include "foundation/StringConvert.h"
#include "tests/support/HostileTargets.h"
#include "tests/support/ScopedEnv.h"

namespace {

// Reports come as UTF-16; as UTF-8 they can be compared with plain string literals and are
// readable in failure messages.
std::string Narrow(const std::u16string& text) {
  return Utf16ToUtf8(text);
}

// A fixed results record: two findings, one of them multi-line with every
// character that needs escaping (the description is markup already).
class ReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Makes the C library take up the TZ value that zone_ has already set by now. With UTC, time 0
    // prints as 1970-01-01T00:00:00 wherever the test runs.
    tzset();
    results_.path = u"/data/a&b.xml";
    results_.done = true;
    results_.valid = false;
    results_.time = 0;
    // Unlike the description of a finding this is plain text, so its angle brackets and quotes
    // have to be escaped by each format that reserves them.
    results_.general = u"Checked <1> \"file\"";
    AppendDiagnosticFinding(&results_, kValidateResultError,
                            u"The signature is not valid.\nSigner: O&amp;Co 'x'",
                            u"/a[1]/Signature[1]");
    // Severity 4 prints as info but is counted under messages, so the summaries expect 2 in total:
    // 1 message, 0 warnings and 1 error. The empty XPath makes the formats differ: JSON writes an
    // empty string, XML leaves the element out, and HTML shows the line and column instead.
    AppendDiagnosticFinding(&results_, 4, u"Note", u"");
    results_.findings.back()->line = 3;
    results_.findings.back()->column = 7;
  }

  // As a member it is set before SetUp runs and stays in force while the test formats its report.
  testsupport::ScopedEnv zone_{"TZ", "UTC"};
  LValidateResults results_;
};

TEST_F(ReportTest, JSON) {
  std::u16string text;
  // JSON output turns the description's markup back into text, so the entity becomes a bare
  // ampersand, and the line break inside it is written as an escape. Findings are numbered from 1.
  ASSERT_TRUE(FormatDSIGDiagnosticsReport(results_, kDiagnosticsReportJSON, text));
  EXPECT_EQ(Narrow(text),
            "{\r\n"
            "  \"type\": \"xml-digital-signature-diagnostics\",\r\n"
            "  \"path\": \"/data/a&b.xml\",\r\n"
            "  \"done\": true,\r\n"
            "  \"valid\": false,\r\n"
            "  \"time\": \"1970-01-01T00:00:00\",\r\n"
            "  \"general\": \"Checked <1> \\\"file\\\"\",\r\n"
            "  \"summary\": {\r\n"
            "    \"total\": 2,\r\n"
            "    \"messages\": 1,\r\n"
            "    \"warnings\": 0,\r\n"
            "    \"errors\": 1\r\n"
            "  },\r\n"
            "  \"results\": [\r\n"
            "    {\r\n"
            "      \"index\": 1,\r\n"
            "      \"severity\": \"error\",\r\n"
            "      \"xpath\": \"/a[1]/Signature[1]\",\r\n"
            "      \"line\": 0,\r\n"
            "      \"column\": 0,\r\n"
            "      \"message\": \"The signature is not valid.\\nSigner: O&Co 'x'\"\r\n"
            "    },\r\n"
            "    {\r\n"
            "      \"index\": 2,\r\n"
            "      \"severity\": \"info\",\r\n"
            "      \"xpath\": \"\",\r\n"
            "      \"line\": 3,\r\n"
            "      \"column\": 7,\r\n"
            "      \"message\": \"Note\"\r\n"
            "    }\r\n"
            "  ]\r\n"
            "}\r\n");
}

TEST_F(ReportTest, XML) {
  std::u16string text;
  // Here the line break inside the description stays a real one, a single LF between lines that
  // end with CR LF. Quotes and apostrophes are escaped in element text as well as in attributes.
  ASSERT_TRUE(FormatDSIGDiagnosticsReport(results_, kDiagnosticsReportXML, text));
  EXPECT_EQ(
      Narrow(text),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<xml-signature-diagnostics path=\"/data/a&amp;b.xml\" done=\"true\" valid=\"false\" "
      "time=\"1970-01-01T00:00:00\">\r\n"
      "  <general>Checked &lt;1&gt; &quot;file&quot;</general>\r\n"
      "  <summary total=\"2\" messages=\"1\" warnings=\"0\" errors=\"1\" />\r\n"
      "  <results>\r\n"
      "    <result index=\"1\" severity=\"error\" line=\"0\" column=\"0\">\r\n"
      "      <xpath>/a[1]/Signature[1]</xpath>\r\n"
      "      <message>The signature is not valid.\nSigner: O&amp;amp;Co &#39;x&#39;</message>\r\n"
      "    </result>\r\n"
      "    <result index=\"2\" severity=\"info\" line=\"3\" column=\"7\">\r\n"
      "      <message>Note</message>\r\n"
      "    </result>\r\n"
      "  </results>\r\n"
      "</xml-signature-diagnostics>\r\n");
}

TEST_F(ReportTest, HTML) {
  std::u16string text;
  ASSERT_TRUE(FormatDSIGDiagnosticsReport(results_, kDiagnosticsReportHTML, text));
  const std::string html = Narrow(text);
  // Searching backwards from position 0 can only match at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(html.rfind("<!doctype html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\" />\r\n", 0),
            0u);
  // The text compared runs from the file details to the end of the document. What stands between
  // the opening lines and this part is not compared, so it can change without breaking the test.
  EXPECT_NE(
      html.find(
          "<p class=\"meta\"><strong>File:</strong> /data/a&amp;b.xml<br "
          "/><strong>Status:</strong> Not "
          "valid<br /><strong>Created:</strong> 1970-01-01T00:00:00</p>\r\n"
          "<p><strong>General result:</strong> Checked &lt;1&gt; &quot;file&quot;</p>\r\n"
          "<div class=\"summary\"><div><strong>2</strong><br "
          "/>Total</div><div><strong>1</strong><br />"
          "Messages</div><div><strong>0</strong><br />Warnings</div><div><strong>1</strong><br />"
          "Errors</div></div>\r\n"
          "<table><thead><tr><th>#</th><th>Severity</th><th>Location</th><th>Details</th></tr></"
          "thead>"
          "<tbody>\r\n"
          "<tr><td>1</td><td class=\"error\">error</td><td>/a[1]/Signature[1]</td><td><pre>The "
          "signature "
          "is not valid.\nSigner: O&amp;amp;Co &#39;x&#39;</pre></td></tr>\r\n"
          "<tr><td>2</td><td class=\"info\">info</td><td>Line 3, column "
          "7</td><td><pre>Note</pre></td>"
          "</tr>\r\n</tbody></table>\r\n</body>\r\n</html>\r\n"),
      std::string::npos)
      << html;
  // Every line ends with CR LF; only the line break inside the description stands alone.
  int bare = 0;
  for (std::size_t at = html.find('\n'); at != std::string::npos; at = html.find('\n', at + 1)) {
    // Looking one character back stays inside the string, because the page starts with the doctype
    // and not with a line break.
    if (html[at - 1] != '\r') ++bare;
  }
  EXPECT_EQ(bare, 1);
}

TEST(ReportEmptyTest, NoFindingsAndNoSignature) {
  LValidateResults results;
  results.done = false;
  // The two flags contradict each other on purpose: JSON has to repeat both as they are, while the
  // HTML status has to take done into account.
  results.valid = true;
  std::u16string text;
  ASSERT_TRUE(FormatDSIGDiagnosticsReport(results, kDiagnosticsReportJSON, text));
  EXPECT_NE(
      Narrow(text).find(
          "\"total\": 0,\r\n    \"messages\": 0,\r\n    \"warnings\": 0,\r\n    \"errors\": 0\r\n"
          "  },\r\n  \"results\": [\r\n  ]\r\n}\r\n"),
      std::string::npos);
  EXPECT_NE(Narrow(text).find("\"done\": false,\r\n  \"valid\": true,"), std::string::npos);
  ASSERT_TRUE(FormatDSIGDiagnosticsReport(results, kDiagnosticsReportHTML, text));
  // Nothing was verified: not valid, whatever the flag says.
  EXPECT_NE(Narrow(text).find("<strong>Status:</strong> Not valid<br />"), std::string::npos);
  EXPECT_NE(Narrow(text).find("</tr></thead><tbody>\r\n</tbody></table>"), std::string::npos);
  // The number 3 is none of the known formats. The call has to fail and also clear the text, which
  // still holds the HTML report from before.
  EXPECT_FALSE(FormatDSIGDiagnosticsReport(results, 3, text));
  EXPECT_TRUE(text.empty());
}

TEST(ReportFormatTest, ExtensionsAndSeverities) {
  const struct {
    std::u16string_view path;
    bool known;
    int format;
  } cases[] = {
      {u"r.json", true, kDiagnosticsReportJSON},
      {u"r.XML", true, kDiagnosticsReportXML},
      {u"x.HTM", true, kDiagnosticsReportHTML},
      {u"a.b/r.html", true, kDiagnosticsReportHTML},
      {u"r.txt", false, -1},
      {u"report", false, -1},
      {u"", false, -1},
      {u"r.", false, -1},
  };
  for (const auto& c : cases) {
    // Starting from -1 shows that an unknown extension leaves the caller's value untouched.
    int format = -1;
    EXPECT_EQ(DiagnosticsReportFormatFromPath(c.path, format), c.known)
        << Narrow(std::u16string(c.path));
    EXPECT_EQ(format, c.format);
  }
  EXPECT_EQ(DSIGSeverityName(0), u"undefined");
  EXPECT_EQ(DSIGSeverityName(1), u"warning");
  EXPECT_EQ(DSIGSeverityName(2), u"error");
  EXPECT_EQ(DSIGSeverityName(3), u"message");
  EXPECT_EQ(DSIGSeverityName(4), u"info");
}

TEST(ReportWriterTest, ErrorsAndHostileTargets) {
  LValidateResults results;
  std::u16string error;
  // The record is good and only the path is missing; the next call has a path but no record. Each
  // case has its own message, which is compared word for word.
  EXPECT_FALSE(WriteDSIGDiagnosticsReport(&results, u"", kDiagnosticsReportJSON, error));
  EXPECT_EQ(error, u"No output path was specified for the expert diagnostics report.");
  EXPECT_FALSE(WriteDSIGDiagnosticsReport(nullptr, u"/tmp/x.json", kDiagnosticsReportJSON, error));
  EXPECT_EQ(error, u"Unable to create expert diagnostics report.");
  testsupport::TempFolder folder;
  // Neither new nor new/dir exists yet, so the writer has to create the missing parent folders
  // before the file.
  EXPECT_TRUE(WriteDSIGDiagnosticsReport(&results, Utf8ToUtf16((folder / "new/dir/r.xml").string()),
                                         kDiagnosticsReportXML, error))
      << Narrow(error);
  EXPECT_EQ(testsupport::ReadWholeFile(folder / "new/dir/r.xml")
                .rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0),
            0u);

  std::u16string text;
  // Formatting the same unchanged record gives the exact content expected in the files written
  // below, including the same time.
  FormatDSIGDiagnosticsReport(results, kDiagnosticsReportJSON, text);
  // The helper receives the expected text and a function that writes the report to a target it
  // chooses. That function returns only success or failure, and the error text is dropped.
  testsupport::CheckHostileTargets(
      Narrow(text), [&](const testsupport::TempFolder& dir, const std::string& target) {
        std::u16string reason;
        return WriteDSIGDiagnosticsReport(&results, Utf8ToUtf16((dir.path() / target).string()),
                                          kDiagnosticsReportJSON, reason);
      });
}

}  // namespace
