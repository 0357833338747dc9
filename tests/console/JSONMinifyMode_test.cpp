#include "console/JSONMinifyMode.h"

#include <gtest/gtest.h>

#include "QuorriRun.h"
#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"

namespace {

std::u16string U16(const std::filesystem::path& p) {
  return Utf8ToUtf16(p.string());
}

std::string MinifyInMemory(const std::string& json) {
  LMemChunkBuffer buffer;
  EXPECT_TRUE(RemoveJSONWhitespace(Utf8ToUtf16(json), u"", &buffer, nullptr));
  std::u16string text;
  buffer.ToString(text, true);
  return Utf16ToUtf8(text);
}

}  // namespace

// With a small threshold the output moves into the spill file as it grows:
// records, a flat array and long strings (read in parts) give the text of a
// run held in memory, and what is held stays near the threshold.
TEST(JSONMinifySpill, SpilledOutputEqualsTheInMemoryResult) {
  constexpr std::uint64_t kThreshold = 100000;
  std::string records = "[";
  std::string numbers = "[";
  for (int i = 0; i < 30000; ++i) {
    if (i < 3000)
      records += std::string(i ? ", " : "") + "{ \"id\": " + std::to_string(i) +
                 ", \"t\": [\"\xF0\x9F\x98\x80\", null] }";
    numbers += (i ? ",\n " : "") + std::to_string(i);
  }
  records += "]";
  numbers += "]";
  std::string body;
  for (int i = 0; body.size() < 2000000; ++i)
    body += i % 5 ? "abc\\u00e9\\\"" : "\xF0\x9F\x98\x80\\uD83D\\uDE00";
  const std::string strings = "{ \"a\": \"" + body + "\",\n \"b\": [ 1, \"" + body + "\" ] }";
  const struct {
    const char* name;
    std::string json;
  } shapes[] = {{"records", records}, {"flat array", numbers}, {"long strings", strings}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    TempFolder dir;
    WriteWholeFile(dir / "in.json", shape.json);
    LMemChunkBuffer buffer;
    LOutputSpillFile spill(U16(dir / "out.json"));
    LJSONMinifySpillCallbacks callbacks(spill, kThreshold);
    ASSERT_TRUE(RemoveJSONWhitespace(u"", U16(dir / "in.json"), &buffer, &callbacks));
    EXPECT_TRUE(spill.Started());
    EXPECT_LT(callbacks.LargestPendingBytes(), 3 * kThreshold);
    ASSERT_TRUE(spill.Commit(buffer)) << Utf16ToUtf8(spill.ErrorText());
    EXPECT_TRUE(ReadWholeFile(dir / "out.json") == MinifyInMemory(shape.json));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.json", "out.json"}));
  }
}

// A document that fails leaves neither output nor temporary file.
TEST(JSONMinifySpill, AFailedRunLeavesNoFile) {
  TempFolder dir;
  WriteWholeFile(dir / "in.json", "[\"" + std::string(300000, 'x') + "\", 1 2]");
  {
    LMemChunkBuffer buffer;
    LOutputSpillFile spill(U16(dir / "out.json"));
    LJSONMinifySpillCallbacks callbacks(spill, 1000);
    EXPECT_FALSE(RemoveJSONWhitespace(u"", U16(dir / "in.json"), &buffer, &callbacks));
    EXPECT_TRUE(spill.Started());
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.json"});
}
