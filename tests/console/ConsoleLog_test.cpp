#include "console/ConsoleLog.h"

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"

namespace fs = std::filesystem;

namespace {

std::u16string U16(const fs::path& p) {
  return Utf8ToUtf16(p.string());
}

// Finding `i` of a run: kinds in turn, and texts that the log must escape or
// split (markup characters, a CDATA end, characters outside the BMP).
std::unique_ptr<LValidateResult> MakeFinding(int i) {
  static const std::u16string texts[] = {
      u"plain", u"<b>&amp;\"quoted\"</b>", u"ends ]]> inside", u"\U0001F600 and \u00e9",
  };
  auto finding = std::make_unique<LValidateResult>();
  finding->kind = i % 3 == 0 ? kValidateResultError
                             : (i % 3 == 1 ? kValidateResultWarning : kValidateResultMessage);
  finding->line = static_cast<std::uint32_t>(i);
  finding->column = static_cast<std::uint32_t>(i % 7);
  finding->description = FormatText(u"Finding %d: ", i) + texts[i % 4];
  finding->jsonpointerInstance = FormatText(u"#/%d/a~1b<&\">", i);
  finding->jsonpointerSchema = u"/properties/a~1b";
  return finding;
}

// The finding that stands before the run's findings, as the duration does.
constexpr int kHeadFinding = 99999;

// The fields of a streaming run's result set, without findings.
void SetRunFields(LValidateResults& results) {
  results.path = u"in <&> \"x\".json";
  results.time = 1700000000;
  results.done = true;
  results.valid = false;
}

}  // namespace

// Findings passed through the spill give the same log, byte for byte, as the
// same findings written from memory: few (no file), and many (several
// batches in the file, some left in memory at the end).
TEST(ConsoleLogFindingSpill, GivesTheSameLogAsFindingsInMemory) {
  for (const int count : {0, 5, 2000, 4999}) {
    TempFolder dir;
    const fs::path whole = dir / "whole.xml";
    const fs::path spilled = dir / "spilled.xml";

    LValidateResults inMemory;
    SetRunFields(inMemory);
    inMemory.AddFinding(MakeFinding(kHeadFinding));
    for (int i = 0; i < count; ++i) inMemory.AddFinding(MakeFinding(i));
    ASSERT_TRUE(WriteConsoleLog(inMemory, U16(whole), true));

    LValidateResults head;
    SetRunFields(head);
    head.AddFinding(MakeFinding(kHeadFinding));
    LConsoleLogFindingSpill spill(U16(spilled));
    // Handed over in uneven pieces, as a run passes them.
    for (int i = 0; i < count;) {
      LValidateResultList piece;
      for (int n = 0; n < 1 + i % 700 && i < count; ++n) piece.push_back(MakeFinding(i++));
      spill.OnStreamFindings(piece);
      EXPECT_TRUE(piece.empty());
    }
    EXPECT_EQ(spill.Spilled(), count >= 2000) << count;
    spill.Finish(head);
    ASSERT_TRUE(WriteConsoleLog(head, U16(spilled), true, &spill));
    EXPECT_EQ(ReadWholeFile(spilled), ReadWholeFile(whole)) << count;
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
