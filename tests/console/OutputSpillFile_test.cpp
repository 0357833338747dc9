#include "console/OutputSpillFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorriRun.h"
#include "foundation/StringConvert.h"

namespace fs = std::filesystem;

namespace {

std::u16string U16(const fs::path& p) {
  return Utf8ToUtf16(p.string());
}

}  // namespace

TEST(OutputSpillFile, CollectsPiecesAndReplacesTheTargetAtTheEnd) {
  TempFolder dir;
  const fs::path target = dir / "out.json";
  WriteWholeFile(target, "old content");
  LOutputSpillFile spill(U16(target));
  LMemChunkBuffer first;
  // A surrogate pair split between two pieces joins up again in the file.
  first.AppendString(u"[\"\u00e9\u20ac");
  first.AppendString(std::u16string(1, u'\xD83D'));
  ASSERT_TRUE(spill.Append(first));
  EXPECT_FALSE(first.HasData());
  EXPECT_TRUE(spill.Started());
  EXPECT_EQ(ReadWholeFile(target), "old content");
  EXPECT_EQ(fs::path(Utf16ToUtf8(spill.TempPath())).parent_path(), dir.path());
  LMemChunkBuffer rest;
  rest.AppendString(std::u16string(1, u'\xDE00') + u"\"]");
  ASSERT_TRUE(spill.Commit(rest)) << Utf16ToUtf8(spill.ErrorText());
  EXPECT_EQ(ReadWholeFile(target), "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.json"});
}

// Long pieces go out in slices: whatever the cut between slices or pieces,
// the file holds the conversion of the whole text (a pair stays one
// character, a lone high surrogate is replaced on its own).
TEST(OutputSpillFile, WritesTheConversionOfTheWholeText) {
  const std::u16string pair = u"\U0001F600";
  const std::u16string high(1, u'\xD83D');
  const std::u16string low(1, u'\xDE00');
  const struct {
    const char* name;
    std::vector<std::u16string> pieces;  // the last one goes to Commit
  } cases[] = {
      {"pair across a slice end", {std::u16string(65535, u'a') + pair + u"b", u""}},
      {"high surrogate ends a long text", {u"[", std::u16string(65535, u'a') + high}},
      {"pair across pieces after a long piece", {std::u16string(70000, u'a') + high, low + u"]"}},
      {"lone high surrogate before a pair", {u"x" + high, pair + u"y"}},
      {"lone high surrogate before a lone one", {u"x" + high, high + u"y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    const fs::path target = dir / "out.json";
    LOutputSpillFile spill(U16(target));
    std::u16string whole;
    for (std::size_t i = 0; i + 1 < c.pieces.size(); ++i) {
      LMemChunkBuffer piece;
      piece.AppendString(c.pieces[i]);
      ASSERT_TRUE(spill.Append(piece));
      whole += c.pieces[i];
    }
    LMemChunkBuffer rest;
    if (!c.pieces.back().empty()) rest.AppendString(c.pieces.back());
    whole += c.pieces.back();
    ASSERT_TRUE(spill.Commit(rest)) << Utf16ToUtf8(spill.ErrorText());
    EXPECT_EQ(ReadWholeFile(target), Utf16ToUtf8(whole));
  }
}

TEST(OutputSpillFile, FailedRenameKeepsTheTargetAndLeavesNoTemporaryFile) {
  TempFolder dir;
  const fs::path target = dir / "out.json";
  LOutputSpillFile spill(U16(target));
  LMemChunkBuffer piece;
  piece.AppendString(u"[1]");
  ASSERT_TRUE(spill.Append(piece));
  // A folder that holds a file cannot be replaced by a file: the final move
  // fails after the data was written (also for a privileged user).
  fs::create_directory(target);
  WriteWholeFile(target / "inner", "x");
  const std::u16string temp = spill.TempPath();
  EXPECT_FALSE(spill.Commit(piece));
  EXPECT_EQ(spill.ErrorText(), u"Renaming temporary file " + temp + u" failed.");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.json"});
  EXPECT_EQ(ReadWholeFile(target / "inner"), "x");
}

TEST(OutputSpillFile, UncreatableTemporaryFileFailsForGood) {
  TempFolder dir;
  LOutputSpillFile spill(U16(dir / "missing" / "out.json"));
  LMemChunkBuffer piece;
  piece.AppendString(u"[1]");
  EXPECT_FALSE(spill.Append(piece));
  EXPECT_TRUE(spill.Failed());
  EXPECT_EQ(spill.ErrorText(), u"No such file or directory");
  // The piece is still in memory but the spill stays failed: no later commit.
  EXPECT_FALSE(spill.Commit(piece));
  EXPECT_TRUE(dir.Entries().empty());
}
