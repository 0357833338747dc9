// The format commands reading files through the file input stream.
#include <gtest/gtest.h>
#include <unistd.h>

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
  // Declared before path_ because members are initialised in declaration order, and the
  // initialiser of path_ writes through folder_.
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
  // The buffer still holds the pretty-printed text here; the check below passes only if the
  // command replaces it instead of appending.
  ASSERT_TRUE(RemoveJSONWhitespace(u"", file.Path(), &output, nullptr));
  EXPECT_EQ(Text(output), "{\"a\":[1,2],\"b\":\"\xC3\xA9\\u00e9\"}");
}

TEST(FormatFiles, FileRunsNeverUnescapeStrings) {
  TempJSONFile file("{\"q\": \"say \\\"hi\\\"\"}");
  LMemChunkBuffer output;
  // The fourth argument is 1 here and 0 in the other tests; with a file as the source, the \"
  // escapes still come out as written.
  ASSERT_TRUE(PrettyPrintJSON(u"", file.Path(), &output, 1, 2, nullptr));
  EXPECT_EQ(Text(output), "{\n  \"q\": \"say \\\"hi\\\"\"\n}");
}

TEST(FormatFiles, AnErrorInAFileGivesFalseAndOnlyWhatWasComplete) {
  TempJSONFile file("[1, 2 x 3]");
  LMemChunkBuffer output;
  EXPECT_FALSE(PrettyPrintJSON(u"", file.Path(), &output, 0, 2, nullptr));
  // The error is met after [1, 2 has been read, and yet none of it reaches the buffer.
  EXPECT_EQ(output.GetTotalSize(), 0u);
  EXPECT_FALSE(PrettyPrintJSON(u"", u"/nonexistent/tesloom.json", &output, 0, 2, nullptr));
  EXPECT_FALSE(RemoveJSONWhitespace(u"", u"", &output, nullptr));
}

TEST(ConvertJSONToXML, TextAndFileGiveTheSameXML) {
  const std::string json = "{\"a\": [1, \"x\"], \"b\": {\"c\": null}}";
  LMemChunkBuffer fromText, fromFile;
  ASSERT_TRUE(ConvertJSONToXML(Utf8ToUtf16(json), u"", &fromText));
  TempJSONFile file(json);
  ASSERT_TRUE(ConvertJSONToXML(u"", file.Path(), &fromFile));
  const std::string xml = Text(fromText);
  // rfind from position 0 can match only at the very start, so a result of 0 means that xml begins
  // with this prefix.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JSON>", 0), 0u) << xml;
  EXPECT_EQ(Text(fromFile), xml);
}

TEST(ConvertJSONToXML, FailsOnErrorsAndUnreadableFiles) {
  LMemChunkBuffer output;
  EXPECT_FALSE(ConvertJSONToXML(u"{\"a\": }", u"", &output));
  EXPECT_FALSE(ConvertJSONToXML(u"", u"", &output));
  testsupport::TempFolder folder{"tesloom-format"};
  EXPECT_FALSE(
      ConvertJSONToXML(u"", Utf8ToUtf16(folder.path().string() + "/missing.json"), &output));
  // A sparse file one byte over the limit is refused without being read.
  const std::string big = folder.Write("big.json", "");
  // ASSERT because a failed truncate would leave the file empty, and the refusal below would then
  // say nothing about the limit.
  ASSERT_EQ(truncate(big.c_str(), kJSONToXMLFileLimitBytes + 1), 0);
  EXPECT_FALSE(ConvertJSONToXML(u"", Utf8ToUtf16(big), &output));
}

}  // namespace
