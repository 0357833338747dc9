#include "console/ConsoleLog.h"

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "batch/ResultLogXML.h"
#include "foundation/ShownBytes.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace fs = std::filesystem;

namespace {

std::u16string U16(const fs::path& p) {
  return Utf8ToUtf16(p.string());
}

// Finding `i` of a run: kinds in turn, and texts that the log must escape or
// split (markup characters, a CDATA end, characters outside the BMP).
// `name`, when given, is quoted by every fifth finding and named as its file.
std::unique_ptr<LValidateResult> MakeFinding(int i, const std::u16string& name = {}) {
  static const std::u16string texts[] = {
      u"plain",
      u"<b>&amp;\"quoted\"</b>",
      u"ends ]]> inside",
      u"\U0001F600 and \u00e9",
  };
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = i % 3 == 0 ? kValidateResultError
                             : (i % 3 == 1 ? kValidateResultWarning : kValidateResultMessage);
  finding->line = static_cast<std::uint32_t>(i);
  finding->column = static_cast<std::uint32_t>(i % 7);
  finding->description = FormatText(u"Finding %d: ", i) + texts[i % 4];
  // Every other pointer needs escaping: the log writes both kinds in turn.
  finding->jsonpointerInstance =
      i % 2 ? FormatText(u"#/%d/a~1b<&\">", i) : FormatText(u"#/%d/name", i);
  finding->jsonpointerSchema = u"/properties/a~1b";
  if (!name.empty() && i % 5 == 0) {
    finding->description += u" in " + name;
    finding->file = name;
  }
  return finding;
}

// The finding that stands before the run's findings, as the duration does.
constexpr int kHeadFinding = 99999;

// The fields of a streaming run's result set, without findings.
void SetRunFields(LValidateResults& results, const std::u16string& path = u"in <&> \"x\".json") {
  results.path = path;
  results.time = 1700000000;
  results.done = true;
  results.valid = false;
}

}  // namespace

struct PlainCase {
  std::u16string description, instance, xpath, file;
  bool plain;  // written without the XML library
  // Only the file needs escaping: a log without path attributes is plain.
  bool onlyThePath = false;
};

// A finding written directly gives the bytes the XML library writes for it
// in a whole log; findings with texts the library escapes or splits are
// left to it.
TEST(ResultLogText, PlainFindingsAreWrittenAsTheLibraryWritesThem) {
  const PlainCase cases[] = {
      {u"minLength is not applied to \"null\"", u"#/0/nickname", u"", u"", true},
      {u"", u"", u"", u"", true},
      {u"caf\u00e9 \U0001F600 ]] > ]>", u"#/\u00e9/\U0001F600", u"/a/b[1]", u"in.json", true},
      {u"apostrophe's 'quoted' {braces} \\ back", u"#/a b/~0~1", u"", u"/tmp/x y.json", true},
      {u"ends ]]> inside", u"#/a", u"", u"", false},
      {u"two\nlines", u"#/a", u"", u"", false},
      {u"tab\there", u"#/a", u"", u"", false},
      {u"plain", u"#/a<b", u"", u"", false},
      {u"plain", u"#/a&b", u"", u"", false},
      {u"plain", u"#/a>b", u"", u"", false},
      {u"plain", u"#/\"q\"", u"", u"", false},
      {u"plain", u"#/it's", u"", u"", false},
      {u"plain", u"#/a", u"/r[@id='1']", u"", false},
      {u"plain", u"#/a", u"", u"a&b.json", false, true},
      {std::u16string(u"lone \xD800 surrogate"), u"#/a", u"", u"", false},
      {u"plain", std::u16string(u"#/\xDC00"), u"", u"", false},
      {u"plain", u"#/a", u"", u"", true},
  };
  LResultLogFileStyle withPaths;  // the batch log's: a path attribute on findings
  LResultLogFileStyle console;
  console.resultPathAttribute = false;
  console.instancePointerName = u"jsonpointerInstance";
  console.schemaPointerName = u"jsonpointerSchema";
  int index = 0;
  for (const PlainCase& c : cases) {
    for (const LResultLogFileStyle* style : {&withPaths, &console}) {
      SCOPED_TRACE(Utf16ToUtf8(c.description) + " / " + Utf16ToUtf8(c.instance) + " " +
                   std::to_string(style == &console));
      LValidateResults results;
      auto finding = std::make_unique<LValidateResult>();
      finding->kind = index % 5;
      finding->line = static_cast<std::uint32_t>(index * 1000);
      finding->column = static_cast<std::uint32_t>(index);
      finding->description = c.description;
      finding->jsonpointerInstance = c.instance;
      finding->jsonpointerSchema = index % 2 ? u"/properties/a" : u"";
      finding->xpath = c.xpath;
      finding->file = c.file;
      results.Add(std::move(finding));
      ++index;
      std::string log;
      const LValidateResults* sets[] = {&results};
      ASSERT_TRUE(WriteResultLogTextWithDOM(sets, *style, log));
      const std::size_t open = log.find("<results>\n");
      const std::size_t close = log.rfind("    </results>");
      ASSERT_NE(open, std::string::npos);
      ASSERT_NE(close, std::string::npos);
      const std::string expected = log.substr(open + 10, close - open - 10);
      std::string written = "kept";
      const bool plain = c.plain || (c.onlyThePath && !style->resultPathAttribute);
      EXPECT_EQ(AppendPlainResultLogText(*results.findings[0], *style, 3, written), plain);
      if (plain)
        EXPECT_EQ(written, "kept" + expected);
      else
        EXPECT_EQ(written, "kept");
    }
  }
}

// Findings passed through the spill give the same log, byte for byte, as the
// same findings written from memory: few (no file), and many (several
// batches in the file, some left in memory at the end); also for a run whose
// file name is not UTF-8, which every finding shows with "\xHH".
TEST(ConsoleLogFindingSpill, GivesTheSameLogAsFindingsInMemory) {
  const std::u16string badName = FileNameToText("in\xFF.json");
  const struct {
    int count;
    std::u16string name;  // of the run's file, quoted by findings; empty: none
  } cases[] = {{0, {}}, {5, {}}, {2000, {}}, {4999, {}}, {2000, badName}, {4999, badName}};
  for (const auto& [count, name] : cases) {
    TempFolder dir;
    const fs::path whole = dir / "whole.xml";
    const fs::path spilled = dir / "spilled.xml";

    LValidateResults inMemory;
    if (!name.empty())
      SetRunFields(inMemory, name);
    else
      SetRunFields(inMemory);
    inMemory.AddFinding(MakeFinding(kHeadFinding));
    for (int i = 0; i < count; ++i) inMemory.AddFinding(MakeFinding(i, name));
    ASSERT_TRUE(WriteConsoleLog(inMemory, U16(whole), true));

    LValidateResults head;
    if (!name.empty())
      SetRunFields(head, name);
    else
      SetRunFields(head);
    head.AddFinding(MakeFinding(kHeadFinding));
    LConsoleLogFindingSpill spill(U16(spilled));
    // Handed over in uneven pieces, as a run passes them.
    for (int i = 0; i < count;) {
      LValidateResultList piece;
      for (int n = 0; n < 1 + i % 700 && i < count; ++n) piece.push_back(MakeFinding(i++, name));
      spill.OnStreamFindings(piece);
      EXPECT_TRUE(piece.empty());
    }
    EXPECT_EQ(spill.Spilled(), count >= 2000) << count;
    spill.Finish(head);
    ASSERT_TRUE(WriteConsoleLog(head, U16(spilled), true, &spill));
    EXPECT_EQ(ReadWholeFile(spilled), ReadWholeFile(whole)) << count;
    if (!name.empty()) {
      EXPECT_NE(ReadWholeFile(spilled).find("in\\xFF.json"), std::string::npos);
      EXPECT_EQ(ReadWholeFile(spilled).find("\xEF\xBF\xBD"), std::string::npos);  // U+FFFD
    }
    // The temporary file beside the log is gone.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"spilled.xml", "whole.xml"})) << count;
  }
}

// A log that is a device is written directly: its findings stay in memory
// and come out in order.
TEST(ConsoleLogFindingSpill, KeepsFindingsInMemoryWhenTheLogIsADevice) {
  LConsoleLogFindingSpill spill(u"/dev/null");
  LValidateResultList piece;
  for (int i = 0; i < 2500; ++i) piece.push_back(MakeFinding(i));
  spill.OnStreamFindings(piece);
  EXPECT_FALSE(spill.Spilled());
  LValidateResults results;
  spill.Finish(results);
  ASSERT_EQ(results.GetCount(), 2500u);
  EXPECT_EQ(results.findings[2499]->description, MakeFinding(2499)->description);
  EXPECT_TRUE(spill.Complete());
}
