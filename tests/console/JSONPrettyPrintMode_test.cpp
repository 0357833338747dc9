#include "console/JSONPrettyPrintMode.h"

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"

namespace {

std::u16string U16(const std::filesystem::path& p) {
  return Utf8ToUtf16(p.string());
}

std::string PrettyPrintInMemory(const std::string& json) {
  LMemChunkBuffer buffer;
  EXPECT_TRUE(PrettyPrintJSON(Utf8ToUtf16(json), u"", &buffer, 0, 2, nullptr));
  std::u16string text;
  buffer.ToString(text, true);
  return Utf16ToUtf8(text);
}

}  // namespace

// With a small threshold the spill path runs on a small document: the pieces
// moved out while printing and the rest at the end make the same text as a
// run that keeps everything in memory.
TEST(JSONPrettyPrintSpill, SpilledOutputEqualsTheInMemoryResult) {
  TempFolder dir;
  std::string json = "{\"name\":\"\xC3\xA9t\xC3\xA9\",\"rows\":[";
  for (int i = 0; i < 3000; ++i) {
    json += i ? "," : "";
    json += "{\"id\":" + std::to_string(i) +
            ",\"tags\":[\"a\",\"\xF0\x9F\x98\x80\"],\"v\":[[1,2],[3]]}";
  }
  json += "],\"end\":true}";
  WriteWholeFile(dir / "in.json", json);
  LMemChunkBuffer buffer;
  LJSONPrettyPrintImplCallbacks callbacks(U16(dir / "in.json"), U16(dir / "out.json"), &buffer,
                                          100000);
  ASSERT_TRUE(PrettyPrintJSON(u"", U16(dir / "in.json"), &buffer, 0, 2, &callbacks));
  ASSERT_TRUE(callbacks.Spill().Started());
  ASSERT_TRUE(callbacks.Spill().Commit(buffer)) << Utf16ToUtf8(callbacks.Spill().ErrorText());
  const std::string spilled = ReadWholeFile(dir / "out.json");
  const std::string inMemory = PrettyPrintInMemory(json);
  EXPECT_EQ(spilled.size(), inMemory.size());
  std::size_t at = 0;
  while (at < spilled.size() && at < inMemory.size() && spilled[at] == inMemory[at]) ++at;
  EXPECT_EQ(at, inMemory.size()) << "first difference: "
                                 << spilled.substr(at > 200 ? at - 200 : 0, 400)
                                 << "\n---- in memory ----\n"
                                 << inMemory.substr(at > 200 ? at - 200 : 0, 400);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.json", "out.json"}));
}

TEST(JSONPrettyPrintSpill, NothingSpillsAtOrBelowTheThreshold) {
  TempFolder dir;
  WriteWholeFile(dir / "in.json", "[[1,2],[3,4],{\"a\":[5]}]");
  LMemChunkBuffer buffer;
  LJSONPrettyPrintImplCallbacks callbacks(U16(dir / "in.json"), U16(dir / "out.json"), &buffer);
  ASSERT_TRUE(PrettyPrintJSON(u"", U16(dir / "in.json"), &buffer, 0, 2, &callbacks));
  EXPECT_FALSE(callbacks.Spill().Started());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.json"});
}
