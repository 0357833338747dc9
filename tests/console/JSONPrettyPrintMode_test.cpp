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

// With a small threshold the spill path runs on small documents of every
// shape: the pieces moved out while printing and the rest at the end make the
// same text as a run that keeps everything in memory, and what is held stays
// near the threshold however large the document (flat arrays and objects too).
TEST(JSONPrettyPrintSpill, SpilledOutputEqualsTheInMemoryResultForEveryShape) {
  constexpr std::uint64_t kThreshold = 100000;
  std::string records = "{\"name\":\"\xC3\xA9t\xC3\xA9\",\"rows\":[";
  std::string numbers = "[";
  std::string object = "{";
  std::string strings = "[";
  for (int i = 0; i < 30000; ++i) {
    const std::string n = std::to_string(i);
    if (i < 3000) {
      records += i ? "," : "";
      records += "{\"id\":" + n + ",\"tags\":[\"a\",\"\xF0\x9F\x98\x80\"],\"v\":[[1,2],[3]]}";
    }
    numbers += (i ? "," : "") + n;
    object += (i ? ",\"k" : "\"k") + n + "\":" + n;
    if (i < 5000) strings += (i ? ",\"" : "\"") + std::string(40, 'a' + i % 26) + "\"";
  }
  records += "],\"end\":true}";
  numbers += "]";
  object += "}";
  strings += "]";
  const struct {
    const char* name;
    std::string json;
  } shapes[] = {{"nested records", records},
                {"flat array of numbers", numbers},
                {"flat object", object},
                {"flat array of strings", strings},
                {"flat arrays inside arrays", "[[" + numbers + ", [1, 2]], " + strings + "]"}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    TempFolder dir;
    WriteWholeFile(dir / "in.json", shape.json);
    LMemChunkBuffer buffer;
    LJSONPrettyPrintImplCallbacks callbacks(U16(dir / "in.json"), U16(dir / "out.json"), &buffer,
                                            kThreshold);
    ASSERT_TRUE(PrettyPrintJSON(u"", U16(dir / "in.json"), &buffer, 0, 2, &callbacks));
    ASSERT_TRUE(callbacks.Spill().Started());
    EXPECT_LT(callbacks.LargestPendingBytes(), 2 * kThreshold);
    ASSERT_TRUE(callbacks.Spill().Commit(buffer)) << Utf16ToUtf8(callbacks.Spill().ErrorText());
    const std::string spilled = ReadWholeFile(dir / "out.json");
    const std::string inMemory = PrettyPrintInMemory(shape.json);
    EXPECT_EQ(spilled.size(), inMemory.size());
    std::size_t at = 0;
    while (at < spilled.size() && at < inMemory.size() && spilled[at] == inMemory[at]) ++at;
    EXPECT_EQ(at, inMemory.size())
        << "first difference: " << spilled.substr(at > 200 ? at - 200 : 0, 400)
        << "\n---- in memory ----\n"
        << inMemory.substr(at > 200 ? at - 200 : 0, 400);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.json", "out.json"}));
  }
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

// A long string passes the printer's flush points in parts, so what is held
// stays near the threshold however long the string: a member value, an item
// and a string in a deeper array (4 MB of text each) spill as they are read.
TEST(JSONPrettyPrintSpill, ALongStringSpillsInParts) {
  constexpr std::uint64_t kThreshold = 100000;
  constexpr std::uint64_t kPartBytes = 2 * (LJSON_ANTLR_PrettyPrintImpl::kStringPieceUnits + 6);
  std::string body;
  for (int i = 0; body.size() < 2000000; ++i)
    body += i % 5 ? "abc\\u00e9\\\"" : "\xF0\x9F\x98\x80\\uD83D\\uDE00";
  const std::string json =
      "{\"a\": \"" + body + "\", \"b\": [1, \"" + body + "\", [\"" + body + "\"]], \"c\": true}";
  TempFolder dir;
  WriteWholeFile(dir / "in.json", json);
  LMemChunkBuffer buffer;
  LJSONPrettyPrintImplCallbacks callbacks(U16(dir / "in.json"), U16(dir / "out.json"), &buffer,
                                          kThreshold);
  ASSERT_TRUE(PrettyPrintJSON(u"", U16(dir / "in.json"), &buffer, 0, 2, &callbacks));
  EXPECT_LT(callbacks.LargestPendingBytes(), kThreshold + 2 * kPartBytes);
  ASSERT_TRUE(callbacks.Spill().Commit(buffer)) << Utf16ToUtf8(callbacks.Spill().ErrorText());
  EXPECT_TRUE(ReadWholeFile(dir / "out.json") == PrettyPrintInMemory(json));
}
