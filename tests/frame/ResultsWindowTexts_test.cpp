#include "frame/panes/ResultsWindowTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"

namespace {

TEST(ResultsFileStatusText, FollowsTheKindOfRunAndItsFlags) {
  struct Case {
    const char* name;
    std::function<void(LValidateResults&)> set;
    const char* text;
  };
  auto finding = [](LValidateResults& r) { r.Add(std::make_unique<LValidateResult>()); };
  const Case cases[] = {
      {"well-formed check", [](auto& r) { r.wellFormedMode = r.wellFormed = true; }, "well-formed"},
      {"not well-formed", [](auto& r) { r.wellFormedMode = true; }, "not well-formed"},
      {"valid", [](auto& r) { r.done = r.valid = true; }, "valid"},
      {"not valid", [](auto& r) { r.done = true; }, "not valid"},
      {"schema reference, not done", [](auto& r) { r.schemaDtdRef = true; }, "unknown"},
      {"could not run", [](auto& r) { r.couldNotRun = true; }, "unknown"},
      {"findings, not done", [&](auto& r) { finding(r); }, "other errors"},
      {"nothing to check against", [](auto&) {}, "no schema/DTD"},
      {"signature valid", [](auto& r) { r.status = 1, r.done = r.valid = true; }, "valid"},
      {"signature invalid", [](auto& r) { r.status = 1, r.done = true; }, "invalid"},
      {"signature not verified", [](auto& r) { r.status = 1; }, "no verification"},
      {"signed", [](auto& r) { r.status = 3, r.done = r.valid = true; }, "signed"},
      {"not signed", [](auto& r) { r.status = 3, r.done = true; }, "not signed"},
      {"converted", [](auto& r) { r.status = 2, r.done = true; }, "success"},
      {"conversion failed", [](auto& r) { r.status = 4, r.done = true, r.errorCount = 1; },
       "failed"},
      {"no conversion", [](auto& r) { r.status = 2; }, "no conversion"},
      {"patch applied", [](auto& r) { r.status = 7, r.done = r.valid = true; }, "applied"},
      {"patch not applied", [](auto& r) { r.status = 7, r.done = true; }, "not applied"},
      {"test suite", [](auto& r) { r.status = 6, r.done = true; }, ""},
  };
  for (const auto& c : cases) {
    LValidateResults results;
    c.set(results);
    EXPECT_EQ(Utf16ToUtf8(ResultsFileStatusText(results)), c.text) << c.name;
  }
}

TEST(ResultsWindowTexts, TitlesAndEmptyTextsFollowTheFirstSet) {
  LValidateResults results;
  EXPECT_EQ(std::u16string(ResultsCountColumnTitle(nullptr)), u"Error count");
  EXPECT_EQ(std::u16string(ResultsEmptyViewText(nullptr)), u"No validation result available.");
  const std::pair<int, const char16_t*> empty[] = {
      {0, u"No validation result available."},
      {1, u"No signature verification result available."},
      {2, u"No JSON conversion result available."},
      {3, u"No signature signing result available."},
      {4, u"No JSON to CSV conversion result available."},
      {7, u"No JSONPatch result available."},
  };
  for (const auto& [status, text] : empty) {
    results.status = status;
    EXPECT_EQ(std::u16string(ResultsEmptyViewText(&results)), text);
    EXPECT_EQ(std::u16string(ResultsCountColumnTitle(&results)),
              status == 0 ? u"Error count" : u"Message count");
  }
}

TEST(ResultsWindowTexts, FileRowsShowNamesUnderTheFolderOfTheFirstSet) {
  LValidateResults results;
  results.path = u"/home/user/data/orders.json";
  EXPECT_EQ(ResultsFileRowText(results.path, false), u"orders.json");
  EXPECT_EQ(ResultsFileRowText(results.path, true), results.path);
  EXPECT_EQ(ResultsFileRowText(u"C:\\data\\a.xml", false), u"a.xml");
  EXPECT_EQ(ResultsFilesRootText(&results, false), u"/home/user/data");
  EXPECT_EQ(ResultsFilesRootText(&results, true), u"Files");
  results.path = u"untitled.json";
  EXPECT_EQ(ResultsFilesRootText(&results, false), u"");
}

TEST(ResultsWindowTexts, PreviewMarkupBreaksLinesAndEscapesPlainOutput) {
  LValidateResults results;
  results.summary = u"first\nsecond";
  results.validatorOutput = u"line <1>\r\nline 2";
  LValidateResult finding;
  finding.SetDescription(u"Missing <b>name</b>\nsee below");
  finding.jsonpointerInstance = u"/a<b";

  EXPECT_EQ(ResultsPreviewMarkup(results, nullptr, -1, u"#0a0a0a"), u"first<br/>second");
  EXPECT_EQ(ResultsPreviewMarkup(results, nullptr, -2, u"#0a0a0a"), u"line &lt;1&gt;<br/>line 2");
  EXPECT_EQ(ResultsPreviewMarkup(results, &finding, 0, u"#0a0a0a"),
            u"Missing <b>name</b><br/>see below<br/><font color=\"#0a0a0a\">Position:</font> "
            u"/a&lt;b");
  results.validatorOutput.clear();
  results.general = u"Error <1>\nmore";
  EXPECT_EQ(ResultsPreviewMarkup(results, nullptr, -2, u"#000000"), u"Error &lt;1&gt;<br/>more");
  results.summary.clear();
  results.path = u"/d/a&b.xml";
  EXPECT_EQ(ResultsPreviewMarkup(results, nullptr, -1, u"#000000"),
            u"/d/a&amp;b.xml: Error &lt;1&gt;<br/>more");
}

TEST(ResultsWindowTexts, SourceLinesAreTakenByExactLineAndTrimmed) {
  LValidateResults results;
  results.sourceLines[4] = "\t\t<item id=\"4\">\r\n";
  LValidateResult finding;
  finding.line = 4;
  EXPECT_EQ(ResultsSourceLine(results, finding), u"<item id=\"4\">");
  finding.line = 5;
  EXPECT_EQ(ResultsSourceLine(results, finding), u"");
  results.sourceLines[5] = "\t\n";
  EXPECT_EQ(ResultsSourceLine(results, finding), u"");
  EXPECT_EQ(HexColourText(10, 160, 255), u"#0aa0ff");
}

}  // namespace
