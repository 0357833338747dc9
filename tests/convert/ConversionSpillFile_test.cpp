// Conversion output moved into "<GUID>.tmp" beside the input while it grows,
// and written to the chosen target at the end.

#include "convert/ConversionSpillFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.tmp" in upper-case hexadecimal digits.
bool IsGuidTmpName(const std::string& name) {
  const std::string form = "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.tmp";
  if (name.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = name[i];
    if (form[i] != 'X' ? c != form[i] : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
      return false;
  }
  return true;
}

class ConversionSpill : public ::testing::Test {
protected:
  std::u16string Path(const std::string& name) const {
    return Utf8ToUtf16((folder / name).string());
  }
  static void Fill(LMemChunkBuffer& buffer, std::u16string_view text) { buffer.AppendString(text); }
  // The files of the folder other than the input.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      if (entry.path().extension() == ".tmp") names.push_back(entry.path().filename().string());
    return names;
  }

  testsupport::TempFolder folder{"spill"};
};

TEST_F(ConversionSpill, SpillsOnlyAboveTheThresholdAndAppendsToOneFileBesideTheInput) {
  // Ten UTF-16 units are 20 bytes: a threshold of 20 keeps them in memory.
  LConversionSpillFile spill(Path("in.json"), 20);
  LMemChunkBuffer buffer;
  Fill(buffer, u"0123456789");
  EXPECT_FALSE(spill.SpillIfLarger(buffer));
  EXPECT_FALSE(spill.Spilled());
  EXPECT_TRUE(TempFiles().empty()) << "nothing is created before the first spill";
  Fill(buffer, u"a");
  ASSERT_TRUE(spill.SpillIfLarger(buffer));
  EXPECT_TRUE(spill.Spilled());
  EXPECT_EQ(buffer.GetTotalSize(), 0u);
  const auto names = TempFiles();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(IsGuidTmpName(names[0])) << names[0];
  EXPECT_EQ(Utf16ToUtf8(spill.TempPath()), (folder / names[0]).string());

  // A second spill appends to the same file; an emoji split between two
  // spills arrives whole.
  Fill(buffer, u"0123456789\xD83D");
  ASSERT_TRUE(spill.SpillIfLarger(buffer));
  EXPECT_EQ(TempFiles(), names);
  Fill(buffer, u"\xDE00!");
  std::u16string error;
  ASSERT_TRUE(spill.Finish(Path("out.json"), buffer, error)) << Utf16ToUtf8(error);
  EXPECT_EQ(testsupport::ReadWholeFile(folder / "out.json"),
            "0123456789a0123456789\xF0\x9F\x98\x80!");
  EXPECT_TRUE(TempFiles().empty()) << "finishing removes the temporary file";
}

TEST_F(ConversionSpill, FinishingWithoutASpillWritesTheBufferOverTheTarget) {
  ASSERT_TRUE(testsupport::WriteWholeFile(folder / "out.json", "old content"));
  LConversionSpillFile spill(Path("in.json"), LConversionSpillFile::kJSONOutputThreshold);
  LMemChunkBuffer buffer;
  Fill(buffer, u"{}");
  EXPECT_FALSE(spill.SpillIfLarger(buffer));
  std::u16string error;
  ASSERT_TRUE(spill.Finish(Path("out.json"), buffer, error));
  EXPECT_EQ(testsupport::ReadWholeFile(folder / "out.json"), "{}");
}

TEST_F(ConversionSpill, AFailedFinishLeavesTheTargetAndRemovesTheTemporaryFile) {
  ASSERT_TRUE(testsupport::WriteWholeFile(folder / "out.json", "old content"));
  struct Case {
    const char* what;
    std::string target;
    bool removeTempFirst;
  } cases[] = {
      // The target's folder is a file: the target cannot be written.
      {"target not writable", "in.json/out.json", false},
      // The spilled part is gone: the output would be incomplete.
      {"temporary file lost", "out.json", true},
  };
  ASSERT_TRUE(testsupport::WriteWholeFile(folder / "in.json", "[]"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LConversionSpillFile spill(Path("in.json"), 1);
    LMemChunkBuffer buffer;
    Fill(buffer, u"spilled text");
    ASSERT_TRUE(spill.SpillIfLarger(buffer));
    if (c.removeTempFirst) fs::remove(Utf16ToUtf8(spill.TempPath()));
    Fill(buffer, u"rest");
    std::u16string error;
    EXPECT_FALSE(spill.Finish(Path(c.target), buffer, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(testsupport::ReadWholeFile(folder / "out.json"), "old content");
    EXPECT_TRUE(TempFiles().empty());
  }
}

TEST_F(ConversionSpill, ATemporaryFileNeverFinishedGoesAwayWithItsOwner) {
  {
    LConversionSpillFile spill(Path("in.json"), 0);
    LMemChunkBuffer buffer;
    Fill(buffer, u"x");
    ASSERT_TRUE(spill.SpillIfLarger(buffer));
    ASSERT_EQ(TempFiles().size(), 1u);
  }
  EXPECT_TRUE(TempFiles().empty()) << "a cancelled save leaves nothing behind";

  // An input without a folder or no input at all: nothing is spilled, the
  // text stays in memory.
  for (const char16_t* input : {u"", u"in.json"}) {
    LConversionSpillFile spill(input, 0);
    LMemChunkBuffer buffer;
    Fill(buffer, u"kept");
    EXPECT_FALSE(spill.SpillIfLarger(buffer));
    EXPECT_EQ(buffer.GetTotalSize(), 8u);
  }
}

}  // namespace
