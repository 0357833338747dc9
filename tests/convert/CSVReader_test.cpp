/*
 * Checks how LCSVReader turns text into records: one line at a time with SplitLine, in order with
 * ReadNextRecord, and by number with ReadRecordFields. Reading in order keeps a position in the
 * reader, while reading by number can go to a record directly. The two differ on a quoted field
 * that spans lines: the first keeps the break as \n, the second drops it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertTestFolder.h"
#include "convert/LCSVReader.h"

namespace {

using Fields = std::vector<std::u16string>;

// The result is that of SplitLine and TrimFieldQuotes together. The caller starts inQuotes as
// false; afterwards it tells whether a quoted field is still open.
Fields Split(std::u16string_view line, int separator, bool& inQuotes) {
  LCSVReader reader;
  reader.SetSeparator(separator);
  Fields fields;
  reader.SplitLine(line, fields, inQuotes);
  TrimFieldQuotes(fields);
  return fields;
}

}  // namespace

// One line at a time: what the fields of a line are, and whether a quoted
// field is still open at its end.
TEST(CSVSplitLine, FieldsOfOneLine) {
  struct Case {
    std::u16string line;
    int separator;
    Fields fields;
    bool openAfter;
  };
  // Separator 1 splits at commas, 2 at tabs, 0 and 5 at semicolons. A quote opens a quoted field
  // only as the field's first character, so a leading space makes it plain text and the comma in "
  // \"a,b\"" splits. Inside, a quote followed by other text does not close the field: "a"b,c"
  // stays one field. A bare line end gives one empty field, an empty text gives none.
  const Case cases[] = {
      {u"x,\"y,z\",w", 1, {u"x", u"y,z", u"w"}, false},
      {u"a;b;c", 0, {u"a", u"b", u"c"}, false},
      {u"a;b;c", 1, {u"a;b;c"}, false},
      {u"a\tb;c", 2, {u"a", u"b;c"}, false},
      {u"a;b", 5, {u"a", u"b"}, false},
      {u"\"x\"\"y\"", 1, {u"x\"y"}, false},
      {u"\"\"\"Hi\"\", she said, \"\"bye\"\"\",2", 1, {u"\"Hi\", she said, \"bye\"", u"2"}, false},
      {u"\"x\"\"\"", 1, {u"x\""}, false},
      {u"\"\",\"\"", 1, {u"", u""}, false},
      {u"a,", 1, {u"a", u""}, false},
      {u",", 1, {u"", u""}, false},
      {u"5\"x,5\"", 1, {u"5\"x", u"5\""}, false},
      {u"\n", 1, {u""}, false},
      {u"\r\n", 1, {u""}, false},
      {u"", 1, {}, false},
      {u"a,b\r\n", 1, {u"a", u"b"}, false},
      {u"\"open,still", 1, {u"open,still"}, true},
      {u"\"a\"b,c\"", 1, {u"a\"b,c"}, false},
      {u" \"a,b\"", 1, {u" \"a", u"b\""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.line));
    bool inQuotes = false;
    EXPECT_EQ(Split(c.line, c.separator, inQuotes), c.fields);
    EXPECT_EQ(inQuotes, c.openAfter);
  }
}

using CSVReaderFile = ConvertTestFolder;

TEST_F(CSVReaderFile, RecordsSequentiallyAndByIndex) {
  // Quoted fields across lines, empty lines, ragged rows, CR LF line ends.
  const std::u16string path = WriteFile(
      "a.csv",
      "Name;City;Note\r\nAnn;Rome;\"first\r\nsecond\"\r\n\r\nBob;Oslo\r\n\"x;y\";\"\";z;extra\r\n");
  LCSVReader reader;
  ASSERT_TRUE(reader.Open(path, nullptr, nullptr));
  reader.ResetSequentialRead();
  std::vector<Fields> records;
  Fields fields;
  while (reader.ReadNextRecord(fields)) records.push_back(fields);
  const std::vector<Fields> expected = {
      {u"Name", u"City", u"Note"},
      {u"Ann", u"Rome", u"first\nsecond"},
      {u""},
      {u"Bob", u"Oslo"},
      {u"x;y", u"", u"z", u"extra"},
      // The empty last line after the final line end: a record without fields.
      {},
  };
  EXPECT_EQ(records, expected);
  EXPECT_EQ(reader.GetRecordsRead(), 6);

  // By index a field that spans lines is joined without the break; the
  // window does not change what is read.
  for (bool window : {false, true}) {
    if (window) reader.LoadLineRange(0, 5000);
    // The number counts records, not lines: record 1 takes two lines, so record 4 starts at the
    // sixth line of the file.
    reader.ReadRecordFields(1, fields);
    EXPECT_EQ(fields, (Fields{u"Ann", u"Rome", u"firstsecond"}));
    reader.ReadRecordFields(4, fields);
    EXPECT_EQ(fields, expected[4]);
    reader.ReadRecordFields(5, fields);
    EXPECT_TRUE(fields.empty());
  }
  // Record 4 has four fields, so the widest record does not set the count.
  EXPECT_EQ(reader.CountColumns(), 3);
}

TEST_F(CSVReaderFile, QuoteLeftOpenAtTheEnd) {
  LCSVReader reader;
  reader.SetSeparator(kCSVSeparatorComma);
  ASSERT_TRUE(reader.Open(WriteFile("open.csv", "a,b\n\"c,d\ne"), nullptr, nullptr));
  Fields fields;
  ASSERT_TRUE(reader.ReadNextRecord(fields));
  // The quote before c never closes, so reading in order gives no record. By number the lines "c,d
  // and e are still joined, and the comma stays inside the field.
  EXPECT_FALSE(reader.ReadNextRecord(fields));
  reader.ReadRecordFields(1, fields);
  EXPECT_EQ(fields, (Fields{u"c,de"}));
}

TEST_F(CSVReaderFile, HeaderLabelsAndDefaultNames) {
  LCSVReader reader;
  ASSERT_TRUE(reader.Open(WriteFile("h.csv", "  Name ;\"City\";\"A \"\"q\"\"\"\n1;2;3\n"), nullptr,
                          nullptr));
  ASSERT_TRUE(reader.ReadHeaderColumns());
  std::vector<std::u16string> labels;
  for (const LCSVColumn& column : reader.GetColumns()) labels.push_back(column.label);
  // Labels lose outer spaces and also the inner quotes that a field would keep: "A ""q""" becomes
  // A q.
  EXPECT_EQ(labels, (Fields{u"Name", u"City", u"A q"}));
  reader.MakeDefaultColumnNames();
  labels.clear();
  for (const LCSVColumn& column : reader.GetColumns()) labels.push_back(column.label);
  EXPECT_EQ(labels, (Fields{u"Column 1", u"Column 2", u"Column 3"}));

  LCSVReader closed;
  EXPECT_FALSE(closed.ReadHeaderColumns());
  Fields fields;
  EXPECT_FALSE(closed.ReadNextRecord(fields));
}

// Byte-order marks are not part of the first field; without one the text is
// UTF-8 unless a code page is chosen.
TEST_F(CSVReaderFile, MarksAndEncodings) {
  struct Case {
    const char* name;
    std::string bytes;
    int codePage;
  };
  // The length is given because the text holds zero bytes, at which a plain literal would end: 2
  // bytes of mark and 4 characters of 2 bytes.
  const std::string utf16le(
      "\xFF\xFE"
      "\xC4\0;\0b\0\n\0",
      10);
  const std::string utf16be(
      "\xFE\xFF"
      "\0\xC4\0;\0b\0\n",
      10);
  const Case cases[] = {
      {"utf-8", "\xC3\x84;b\n", 0},       {"utf-8 mark", "\xEF\xBB\xBF\xC3\x84;b\n", 0},
      {"utf-16le mark", utf16le, 0},      {"utf-16be mark", utf16be, 0},
      {"windows-1252", "\xC4;b\n", 1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LCSVReader reader;
    ASSERT_TRUE(reader.Open(WriteFile("e.csv", c.bytes), nullptr, nullptr));
    // The byte C4 before a semicolon is not valid UTF-8, so this case needs its code page, set
    // before the first read.
    if (c.codePage) reader.GetFile().SetCodePage(c.codePage);
    Fields fields;
    ASSERT_TRUE(reader.ReadNextRecord(fields));
    EXPECT_EQ(fields, (Fields{u"\u00C4", u"b"}));
    reader.ReadRecordFields(0, fields);
    EXPECT_EQ(fields, (Fields{u"\u00C4", u"b"}));
  }
}

TEST_F(CSVReaderFile, TextFromABuffer) {
  LMemChunkBuffer buffer;
  const std::string bytes = "p,q\n1,2\n";
  buffer.Append(bytes.data(), static_cast<int>(bytes.size()));
  LCSVReader reader;
  reader.SetSeparator(kCSVSeparatorComma);
  ASSERT_TRUE(reader.Open(u"", &buffer, nullptr));
  Fields fields;
  reader.ReadRecordFields(1, fields);
  EXPECT_EQ(fields, (Fields{u"1", u"2"}));
  // A failed Open also gives up the earlier text; otherwise the next read would return p and q.
  EXPECT_FALSE(reader.Open(Path16("missing.csv"), nullptr, nullptr));
  EXPECT_FALSE(reader.ReadNextRecord(fields));
}

// Sequential reading moves a window of lines through the file: records
// that straddle the window's edge come back whole.
TEST_F(CSVReaderFile, RecordsAcrossWindowEdges) {
  std::string text;
  // Each record takes two lines, 50,000 in all, so a window edge after an odd number of lines
  // falls inside a record. The number stands in both fields, so a lost, repeated or wrongly joined
  // record shows at once.
  for (int i = 0; i < 25000; ++i) {
    text += std::to_string(i) + ";\"line\n" + std::to_string(i) + "\"\n";
  }
  LCSVReader reader;
  ASSERT_TRUE(reader.Open(WriteFile("w.csv", text), nullptr, nullptr));
  Fields fields;
  int count = 0;
  while (reader.ReadNextRecord(fields)) {
    // The final line end leaves a last record without fields, which must not be compared as number
    // 25000.
    if (fields.empty()) break;
    ASSERT_EQ(fields, (Fields{Utf8ToUtf16(std::to_string(count)),
                              u"line\n" + Utf8ToUtf16(std::to_string(count))}));
    ++count;
  }
  EXPECT_EQ(count, 25000);
}
