/*
 * Checks how JSON becomes CSV on three levels: the quoting of one token, the converter that turns
 * an input stream into lines in a memory buffer, and the calls that also report findings and write
 * a file. Tables of cases hold input, settings and the exact text expected; those for the
 * converter go through Settings() and Convert(), which builds a fresh converter for each run. The
 * file tests use the folder fixture to compare bytes on disk, among them a target that a failed
 * run has to leave alone. The last tests take the settings to configuration text and back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "ConvertTestFolder.h"
#include "convert/ConvertJSONToCSV.h"
#include "json/JSONNode.h"
#include "json/JSONParser.h"

namespace {

struct Run {
  std::u16string csv;
  std::set<std::u16string> labels;
  LValidateResults results;
  bool ok = false;
};

// Runs one conversion over text held in memory. The text behind json has to live just until this
// returns, as the converter and its stream are local and the result holds strings of its own. With
// the default rowLimit of -1 the cases below get all their rows.
std::unique_ptr<Run> Convert(std::u16string_view json, const LJSON2CSVSettings& settings,
                             std::int32_t rowLimit = -1) {
  auto run = std::make_unique<Run>();
  LMemChunkBuffer output;
  LCSVOutputFromJSON converter(CreateJSONTextInputStream(json.data(), json.size()), &output,
                               settings);
  converter.SetRowLimit(rowLimit);
  // Run has to come before the labels are asked for: they are the pointers met in the data, not
  // the columns wanted. With no definitions at all, [{"a":1},{"a":2}] still gives the label /a.
  run->ok = converter.Run(true);
  output.ToString(run->csv, false);
  run->labels = converter.GetColumnLabels();
  return run;
}

// Leaves separator, encoding and header row at their defaults. The expected texts rely on them: a
// semicolon between fields and a first line made of the definitions.
LJSON2CSVSettings Settings(std::u16string pointer, std::vector<std::u16string> definitions,
                           bool deep = false) {
  LJSON2CSVSettings settings;
  settings.jsonPointer = std::move(pointer);
  settings.columnDefinitions = std::move(definitions);
  settings.collectDeep = deep;
  return settings;
}

using Labels = std::set<std::u16string>;

}  // namespace

TEST(QuoteCSVField, FieldsFromTokens) {
  // The token is raw JSON text with its quotes, so two layers of escapes meet here. "\t" in a C++
  // literal is a real tab, "\\t" is the backslash and t of a JSON escape. Both end up as a tab in
  // the field, which then needs quotes when the tab is also the separator.
  struct Case {
    std::u16string token;
    // When true, U+201C and U+201D count as plain quotes. They are then doubled and the field is
    // quoted, so a token holding a curly-quoted q becomes """q""". When false they pass through
    // and ask for no quoting.
    bool curly;
    std::u16string separator;
    std::u16string field;
  };
  const Case cases[] = {
      {u"\"plain\"", false, u";", u"plain"},
      {u"12.5e3", false, u";", u"12.5e3"},
      {u"\"y;z\"", false, u";", u"\"y;z\""},
      {u"\"y;z\"", false, u"\t", u"y;z"},
      {u"\"a\tb\"", false, u"\t", u"\"a\tb\""},
      {u"\"a\\tb\"", false, u"\t", u"\"a\tb\""},
      {u"\"line\\nbreak\"", false, u";", u"\"line\nbreak\""},
      {u"\"cr\\rhere\"", false, u";", u"\"cr\rhere\""},
      // A quote makes the field quoted, so that CSV readers get the text back.
      {u"\"say \\\"hi\\\"\"", false, u";", u"\"say \"\"hi\"\"\""},
      {u"\"ends \\\"\"", false, u";", u"\"ends \"\"\""},
      {u"\"back\\\\slash\"", false, u";", u"back\\slash"},
      // The text of an escaped slash stays as the document wrote it.
      {u"\"a\\/b\"", false, u";", u"a\\/b"},
      {u"\"\\b\\f\"", false, u";", u"\\b\\f"},
      {u"\"\\u0041\\u00e4\"", false, u";", u"A\u00e4"},
      {u"\"\\u00\"", false, u";", u"\\u00"},
      {u"\"\\ud83d\\ude00\"", false, u";", u"\U0001F600"},
      {u"\"\\u201Cq\\u201D\"", true, u";", u"\"\"\"q\"\"\""},
      {u"\"\u201Cq\u201D\"", true, u";", u"\"\"\"q\"\"\""},
      {u"\"\u201Cq\u201D\"", false, u";", u"\u201Cq\u201D"},
      {u"/a", false, u";", u"/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.token));
    EXPECT_EQ(QuoteCSVField(c.token, c.curly, c.separator), c.field);
  }
  EXPECT_TRUE(EncodingMapsCurlyQuotesToPlain(kEncodingAscii));
  EXPECT_FALSE(EncodingMapsCurlyQuotesToPlain(kEncodingUtf8));
  // The code pages follow one another from kEncodingWindows1250, so + 2 is Windows-1252, the name
  // that ConfigurationFileReadsBack expects for it. That page has curly quotes of its own, so they
  // need no mapping.
  EXPECT_FALSE(EncodingMapsCurlyQuotesToPlain(kEncodingWindows1250 + 2));
  EXPECT_FALSE(EncodingMapsCurlyQuotesToPlain(kEncodingNotSet));
}

TEST(LCSVOutputFromJSON, ItemsBecomeLines) {
  // Definitions are JSON pointers that start at the item, not at the document: below the pointer
  // /items the first column is /id, not /items/0/id. A definition that an item does not hold gives
  // an empty field, so /a, /nothing, /a over {"a":"v"} is written as v;;v.
  struct Case {
    const char* name;
    std::u16string json;
    LJSON2CSVSettings settings;
    std::u16string csv;
    // Arrays inside an item are entered even when deep is false, so /tags/0 is found. Nested
    // objects are not, so /o/x shows up here just in the case that collects deep.
    Labels labels;
  };
  // An item ends its line even when no column is defined, so two items and the header give three
  // line ends. A pointer that matches nothing leaves the header alone. In /a~0b the ~0 is JSON
  // Pointer's escape for a tilde: the array under "a~b" is taken and the one under "a/b" passed
  // over.
  const Case cases[] = {
      {"objects", u"[{\"a\":1,\"b\":\"x\"},{\"b\":\"y;z\",\"a\":true}]",
       Settings(u"", {u"/a", u"/b"}), u"/a;/b\n1;x\nTRUE;\"y;z\"\n", Labels{u"/a", u"/b"}},
      {"nested array in an item", u"{\"items\":[{\"id\":1,\"tags\":[\"a\",\"b\"]}]}",
       Settings(u"/items", {u"/id", u"/tags/0", u"/tags/1"}), u"/id;/tags/0;/tags/1\n1;a;b\n",
       Labels{u"/id", u"/tags/0", u"/tags/1"}},
      {"arrays as items", u"[[1,2],[3,4]]", Settings(u"", {u"/0", u"/1"}), u"/0;/1\n1;2\n3;4\n",
       Labels{u"/0", u"/1"}},
      {"collect deep", u"[{\"a\":1,\"o\":{\"x\":2},\"b\":3}]",
       Settings(u"", {u"/a", u"/o/x", u"/b"}, true), u"/a;/o/x;/b\n1;2;3\n",
       Labels{u"/a", u"/b", u"/o/x"}},
      // Without collecting deep the nested object is left out, and the item's
      // values after it still count.
      {"nested object skipped", u"[{\"a\":1,\"o\":{\"x\":2},\"b\":3}]",
       Settings(u"", {u"/a", u"/o/x", u"/b"}), u"/a;/o/x;/b\n1;;3\n", Labels{u"/a", u"/b"}},
      {"pointer with #", u"{\"d\":{\"rows\":[{\"v\":null},{\"v\":false}]}}",
       Settings(u"#/d/rows", {u"/v"}), u"/v\nNULL\nFALSE\n", Labels{u"/v"}},
      {"pointer to an item index", u"{\"a\":[[{\"k\":1}],[{\"k\":2},{\"k\":3}]]}",
       Settings(u"/a/1", {u"/k"}), u"/k\n2\n3\n", Labels{u"/k"}},
      {"escaped pointer", u"{\"a/b\":[{\"k\":1}],\"a~b\":[{\"k\":2}]}", Settings(u"/a~0b", {u"/k"}),
       u"/k\n2\n", Labels{u"/k"}},
      {"no match", u"{\"x\":[{\"a\":1}]}", Settings(u"/y", {u"/a"}), u"/a\n", Labels{}},
      {"no definitions", u"[{\"a\":1},{\"a\":2}]", Settings(u"", {}), u"\n\n\n", Labels{u"/a"}},
      {"same definition twice and an unknown one", u"[{\"a\":\"v\"}]",
       Settings(u"", {u"/a", u"/nothing", u"/a"}), u"/a;/nothing;/a\nv;;v\n", Labels{u"/a"}},
      {"numbers as written", u"[{\"n\":-0.50E+3,\"i\":007}]", Settings(u"", {u"/n", u"/i"}),
       u"/n;/i\n-0.50E+3;007\n", Labels{u"/i", u"/n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = Convert(c.json, c.settings);
    EXPECT_TRUE(run->ok);
    EXPECT_EQ(run->csv, c.csv);
    EXPECT_EQ(run->labels, c.labels);
  }
}

TEST(LCSVOutputFromJSON, SettingsOfTheLines) {
  LJSON2CSVSettings settings = Settings(u"", {u"/a", u"/b"});
  settings.createHeaderRow = false;
  // An index, not a character: 0 is the semicolon, 1 the comma and 2 the tab. With the tab, x;y
  // needs no quotes, while the field that holds a tab does.
  settings.columnSeparator = 2;
  const auto run = Convert(u"[{\"a\":\"x;y\",\"b\":\"t\\tu\"}]", settings);
  EXPECT_EQ(run->csv, u"x;y\t\"t\tu\"\n");

  settings.columnSeparator = 1;
  // The output buffer stays UTF-16 here, yet the encoding already changes the text. ASCII has no
  // curly quotes, so they become plain ones and the field is quoted; UTF-8 below keeps them as
  // they are.
  settings.encoding = kEncodingAscii;
  EXPECT_EQ(Convert(u"[{\"a\":\"\u201Cq\u201D\",\"b\":1}]", settings)->csv, u"\"\"\"q\"\"\",1\n");
  settings.encoding = kEncodingUtf8;
  EXPECT_EQ(Convert(u"[{\"a\":\"\u201Cq\u201D\",\"b\":1}]", settings)->csv, u"\u201Cq\u201D,1\n");
}

TEST(LCSVOutputFromJSON, RowLimitCountsTheHeader) {
  std::u16string json = u"[";
  for (int i = 0; i < 100; ++i)
    json += (i ? u",{\"a\":" : u"{\"a\":") + Utf8ToUtf16(std::to_string(i)) + u"}";
  json += u"]";
  LJSON2CSVSettings settings = Settings(u"", {u"/a"});
  // The limit counts lines, not items: the header is one of the 20, so 19 of the 100 items follow
  // it.
  const auto limited = Convert(json, settings, 20);
  EXPECT_EQ(std::count(limited->csv.begin(), limited->csv.end(), u'\n'), 20);
  EXPECT_EQ(limited->csv.substr(0, 6), u"/a\n0\n1");
  settings.createHeaderRow = false;
  const auto noHeader = Convert(json, settings, 20);
  EXPECT_EQ(std::count(noHeader->csv.begin(), noHeader->csv.end(), u'\n'), 20);
  // Without a header the 20 lines are the items 0 to 19, so the text has to end with 19 and not
  // with 18.
  EXPECT_TRUE(noHeader->csv.ends_with(u"\n19\n"));
}

TEST(LCSVOutputFromJSON, RunsOnce) {
  LMemChunkBuffer output;
  // Named so that the text outlives both runs, as the stream is given a pointer and a length.
  const std::u16string json = u"[]";
  LJSON2CSVSettings settings;
  LCSVOutputFromJSON converter(CreateJSONTextInputStream(json.data(), json.size()), &output,
                               settings);
  EXPECT_TRUE(converter.Run(true));
  // A second run is refused even though the first one succeeded. Another conversion needs a new
  // converter, which is why Convert() builds one per call.
  EXPECT_FALSE(converter.Run(true));
}

using JSONToCSVFiles = ConvertTestFolder;

// Lexical and syntax errors are reported after the message, and a file
// conversion over such input leaves the target as it was.
TEST_F(JSONToCSVFiles, ErrorsAreReportedAndStopTheFile) {
  const LJSON2CSVSettings settings = Settings(u"", {u"/a"});
  // The first text lacks its closing bracket, which is a syntax error. The second has a # where a
  // value should stand, which is a lexical one.
  for (const std::u16string json : {u"[{\"a\":1},{\"a\":2}", u"[{\"a\":1}, #, {\"a\":2}]"}) {
    SCOPED_TRACE(Utf16ToUtf8(json));
    LMemChunkBuffer output;
    LValidateResults results;
    // The call on text returns true in spite of the errors, so a caller has to look at the
    // results: the general message comes first and the errors follow it. The call on files returns
    // false for the same input.
    EXPECT_TRUE(ConvertJSONToCSV(json, u"", settings, output, results, nullptr));
    ASSERT_GE(results.GetCount(), 2u);
    EXPECT_EQ(results.findings[0]->kind, kValidateResultMessage);
    EXPECT_EQ(results.findings[0]->description, kJSONToCSVErrorsMessage);
    EXPECT_EQ(results.findings[1]->kind, kValidateResultError);
    EXPECT_GE(results.GetErrorCount(), 1);

    WriteFile("in.json", Utf16ToUtf8(json));
    // The target exists beforehand, so a conversion that emptied or replaced it before it knew
    // about the errors would be noticed.
    WriteFile("out.csv", "old");
    LValidateResults fileResults;
    EXPECT_FALSE(
        ConvertJSONFileToCSVFile(Path16("in.json"), settings, Path16("out.csv"), fileResults));
    EXPECT_EQ(ReadFile("out.csv"), "old");
  }
  LMemChunkBuffer output;
  LValidateResults results;
  // No text and an empty second argument leave nothing to convert. Unlike the errors above, this
  // makes the call itself return false.
  EXPECT_FALSE(ConvertJSONToCSV(u"", u"", settings, output, results, nullptr));
}

TEST_F(JSONToCSVFiles, EncodingsAndCharactersTheyCannotHold) {
  // The bytes are UTF-8 for U+00E4, U+20AC and U+65E5, chosen to part the encodings. ISO 8859-1
  // has the first, Windows-1252 the first two (the euro sign at 0x80), ASCII none of them, and
  // UTF-8 and UTF-16 hold all three.
  WriteFile("in.json",
            "[{\"a\":\"\xC3\xA4\",\"b\":\"\xE2\x82\xAC\"},{\"a\":\"\xE6\x97\xA5\",\"b\":\"x\"}]");
  struct Case {
    TextEncoding encoding;
    std::string bytes;
    std::vector<std::u16string> lost;  // the characters reported
  };
  // A character that the encoding lacks is written as a question mark. The UTF-16 text needs its
  // length of 30 because it holds zero bytes, at which the string would otherwise end: 2 bytes of
  // byte order mark and 14 little-endian units of 2 bytes.
  const Case cases[] = {
      {kEncodingUtf8, "/a;/b\n\xC3\xA4;\xE2\x82\xAC\n\xE6\x97\xA5;x\n", {}},
      {kEncodingIso8859_1, "/a;/b\n\xE4;?\n?;x\n", {u"U+20AC", u"U+65E5"}},
      {kEncodingWindows1250 + 2, "/a;/b\n\xE4;\x80\n?;x\n", {u"U+65E5"}},
      {kEncodingAscii, "/a;/b\n?;?\n?;x\n", {u"U+00E4", u"U+20AC", u"U+65E5"}},
      {kEncodingUtf16,
       std::string("\xFF\xFE/\0a\0;\0/\0b\0\n\0\xE4\0;\0\xAC\x20\n\0\xE5\x65;\0x\0\n\0", 30),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    LJSON2CSVSettings settings = Settings(u"", {u"/a", u"/b"});
    settings.encoding = c.encoding;
    LValidateResults results;
    // Lost characters are warnings, not errors, so the call still succeeds and the file is
    // written.
    ASSERT_TRUE(ConvertJSONFileToCSVFile(Path16("in.json"), settings, Path16("out.csv"), results));
    EXPECT_EQ(ReadFile("out.csv"), c.bytes);
    // One warning is expected for each character lost, in the order the document has them, and no
    // other finding beside them.
    ASSERT_EQ(results.GetCount(), c.lost.size());
    for (std::size_t i = 0; i < c.lost.size(); ++i) {
      EXPECT_EQ(results.findings[i]->kind, kValidateResultWarning);
      EXPECT_NE(results.findings[i]->description.find(c.lost[i]), std::u16string::npos)
          << Utf16ToUtf8(results.findings[i]->description);
    }
  }
  LValidateResults missing;
  EXPECT_FALSE(
      ConvertJSONFileToCSVFile(Path16("none.json"), Settings(u"", {}), Path16("o.csv"), missing));
  EXPECT_FALSE(std::filesystem::exists(PathOf("o.csv")));
}

// Only a regular file is read: a FIFO without a writer would block the run
// and /dev/zero would be read for ever. Each refusal says why, at once, and
// leaves no output.
TEST_F(JSONToCSVFiles, InputsThatAreNoRegularFileAreRefused) {
  std::filesystem::create_directory(PathOf("folder"));
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
  // The first two reasons match the system's own error texts; the last two are the wording for
  // things that exist but are neither a file nor a folder.
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {PathOf("none.json"), "No such file or directory"},
      {PathOf("folder"), "Is a directory"},
      {PathOf("fifo"), "Not a regular file."},
      {"/dev/zero", "Not a regular file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    LValidateResults results;
    EXPECT_FALSE(ConvertJSONFileToCSVFile(Utf8ToUtf16(c.path), Settings(u"", {u"/a"}),
                                          Path16("o.csv"), results));
    ASSERT_EQ(results.GetCount(), 1u);
    EXPECT_EQ(Utf16ToUtf8(results.findings[0]->description),
              "Unable to open " + c.path + ": " + c.reason);
    EXPECT_FALSE(std::filesystem::exists(PathOf("o.csv")));
  }
}

TEST(JSON2CSVSettings, ConfigurationFileReadsBack) {
  LJSON2CSVSettings settings;
  // None of the scalar values below is the default, so a key that is not read back shows up. The
  // quotes and the U+00E4 test the escaping.
  settings.jsonPointer = u"/rows/\"x\"";
  settings.collectDeep = true;
  settings.createHeaderRow = false;
  settings.columnSeparator = 2;
  settings.encoding = kEncodingWindows1250 + 2;
  settings.columnDefinitions = {u"/a", u"/say \"hi\"", u"/\u00e4"};
  const std::u16string text = settings.ToConfigurationText();
  // The order of the keys and the indent are part of the check. Quotes are escaped but U+00E4 is
  // written as itself, and encoding and separator go out by name instead of by number.
  EXPECT_EQ(text,
            u"{\n  \"json-pointer\": \"/rows/\\\"x\\\"\",\n  \"collect-deep\": true,\n"
            u"  \"create-header-row\": false,\n  \"encoding\": \"Windows-1252\",\n"
            u"  \"column-separator\": \"tab\",\n  \"column-definitions\": [\n    \"/a\",\n"
            u"    \"/say \\\"hi\\\"\",\n    \"/\u00e4\"\n  ]\n}");
  LJSON2CSVSettings read;
  std::u16string error;
  ASSERT_TRUE(read.ReadConfigurationText(text, error));
  EXPECT_EQ(read.jsonPointer, settings.jsonPointer);
  EXPECT_EQ(read.collectDeep, true);
  EXPECT_EQ(read.createHeaderRow, false);
  EXPECT_EQ(read.columnSeparator, 2);
  EXPECT_EQ(read.encoding, settings.encoding);
  EXPECT_EQ(read.columnDefinitions, settings.columnDefinitions);

  LJSON2CSVSettings none;
  none.encoding = kEncodingNotSet;
  // 7 names no separator. Like an encoding that is not set, it has no text to write, so the key is
  // left out and a later read keeps the default.
  none.columnSeparator = 7;
  const std::u16string bare = none.ToConfigurationText();
  EXPECT_EQ(bare.find(u"encoding"), std::u16string::npos);
  EXPECT_EQ(bare.find(u"column-separator"), std::u16string::npos);
}

TEST(JSON2CSVSettings, ReadingKeepsWhatIsMissingOrWrong) {
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string pointer;
    std::int32_t separator;
    TextEncoding encoding;
    std::vector<std::u16string> definitions;
  };
  // The columns give the state after reading. An empty pointer, separator 0 or ASCII is the
  // default and means that the key was absent or its value refused: "true" as a string is not
  // taken for a boolean, and an object inside a top-level array is not looked at.
  const Case cases[] = {
      {"pointer only", u"{\"json-pointer\":\"/x\"}", u"/x", 0, kEncodingAscii, {}},
      {"separator in any case", u"{\"column-separator\":\"TAB\"}", u"", 2, kEncodingAscii, {}},
      {"unknown separator", u"{\"column-separator\":\"pipe\"}", u"", 0, kEncodingAscii, {}},
      {"unknown encoding", u"{\"encoding\":\"KOI8-R\"}", u"", 0, kEncodingAscii, {}},
      {"encoding alias", u"{\"encoding\":\"utf_8\"}", u"", 0, kEncodingUtf8, {}},
      {"wrong types",
       u"{\"json-pointer\":5,\"collect-deep\":\"true\",\"column-definitions\":{}}",
       u"",
       0,
       kEncodingAscii,
       {}},
      {"definitions skip empty ones",
       u"{\"column-definitions\":[\"/a\",\"\",\"/b\"]}",
       u"",
       0,
       kEncodingAscii,
       {u"/a", u"/b"}},
      {"top-level array", u"[{\"json-pointer\":\"/x\"}]", u"", 0, kEncodingAscii, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LJSON2CSVSettings settings;
    // Definitions are not kept like the other values. The old list is gone after reading, even
    // when the text has no such key or an object in its place, so no case expects /old.
    settings.columnDefinitions = {u"/old"};
    std::u16string error;
    // Unknown or mistyped values do not make the read fail; they just have no effect.
    ASSERT_TRUE(settings.ReadConfigurationText(c.text, error));
    EXPECT_EQ(settings.jsonPointer, c.pointer);
    EXPECT_EQ(settings.columnSeparator, c.separator);
    EXPECT_EQ(settings.encoding, c.encoding);
    EXPECT_EQ(settings.columnDefinitions, c.definitions);
    EXPECT_FALSE(settings.collectDeep);
    EXPECT_TRUE(settings.createHeaderRow);
  }
  LJSON2CSVSettings settings;
  std::u16string error;
  // Broken JSON is different from a wrong value: the text stops after the colon, so the read fails
  // and says why.
  EXPECT_FALSE(settings.ReadConfigurationText(u"{\"json-pointer\":", error));
  EXPECT_FALSE(error.empty());
  // The folder and the last extension are dropped, so the earlier dot in orders.2024 stays. An
  // empty path gets the name untitled.
  EXPECT_EQ(MakeJSON2CSVConfigurationName(u"/data/orders.2024.json"),
            u"orders.2024-json2csv-config.json");
  EXPECT_EQ(MakeJSON2CSVConfigurationName(u""), u"untitled-json2csv-config.json");
}
