// The format commands reading files through the file input stream.
#include <gtest/gtest.h>

#include <string>

#include "foundation/StringConvert.h"
#include "json/JSONFormatCommands.h"
#include "tests/support/TempFolder.h"

namespace {

// A JSON file of its own in a fresh temporary folder.
class TempJSONFile {
public:
  explicit TempJSONFile(const std::string& utf8) : path_(folder_.Write("input.json", utf8)) {}
  std::u16string Path() const { return Utf8ToUtf16(path_); }

private:
  testsupport::TempFolder folder_{"tesloom-format"};
  std::string path_;
};

std::string Text(LMemChunkBuffer& buffer) {
  std::u16string text;
  buffer.ToString(text, true);
  return Utf16ToUtf8(text);
}

TEST(FormatFiles, PrettyPrintAndMinifyReadTheFile) {
  TempJSONFile file("{\"a\": [1, 2], \"b\": \"\xC3\xA9\\u00e9\"}");
  LMemChunkBuffer output;
  ASSERT_TRUE(PrettyPrintJSON(u"", file.Path(), &output, 0, 2, nullptr));
  EXPECT_EQ(Text(output), "{\n  \"a\": [ 1, 2 ],\n  \"b\": \"\xC3\xA9\\u00e9\"\n}");
  ASSERT_TRUE(RemoveJSONWhitespace(u"", file.Path(), &output, nullptr));
  EXPECT_EQ(Text(output), "{\"a\":[1,2],\"b\":\"\xC3\xA9\\u00e9\"}");
}

TEST(FormatFiles, FileRunsNeverUnescapeStrings) {
  TempJSONFile file("{\"q\": \"say \\\"hi\\\"\"}");
  LMemChunkBuffer output;
  ASSERT_TRUE(PrettyPrintJSON(u"", file.Path(), &output, 1, 2, nullptr));
  EXPECT_EQ(Text(output), "{\n  \"q\": \"say \\\"hi\\\"\"\n}");
}

TEST(FormatFiles, AnErrorInAFileGivesFalseAndOnlyWhatWasComplete) {
  TempJSONFile file("[1, 2 x 3]");
  LMemChunkBuffer output;
  EXPECT_FALSE(PrettyPrintJSON(u"", file.Path(), &output, 0, 2, nullptr));
  EXPECT_EQ(output.GetTotalSize(), 0u);
  EXPECT_FALSE(PrettyPrintJSON(u"", u"/nonexistent/tesloom.json", &output, 0, 2, nullptr));
  EXPECT_FALSE(RemoveJSONWhitespace(u"", u"", &output, nullptr));
}

}  // namespace
