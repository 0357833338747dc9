/*
 * Converts small CSV texts to JSON and XML and compares the results, often text for text down to
 * tabs and line ends. A test first calls Open, which puts a fresh reader in reader_, and
 * conversions then read from that shared reader. Excluded columns, labels and the header flag
 * therefore carry over to later conversions of the same test. The last tests write through
 * WriteCSVOutputToFile and check what is left on disk.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ConvertTestFolder.h"
#include "convert/ConvertCSVFile.h"
#include "convert/LCSV2Output.h"
#include "json/JSONParser.h"

namespace {

// OnRecordRead is given the number of records read before the current one, so its first value is
// 0.
class RecordingCallbacks : public LCSV2OutputBaseCallbackInterface {
public:
  void OnRecordRead(std::int32_t before) override { records.push_back(before); }
  void OnOutputGrown(LMemChunkBuffer& output) override {
    ++grown;
    // Take the text out, as the windowed program's callbacks do.
    std::u16string part;
    // The true empties the buffer; otherwise text already in taken would come again with the next
    // call.
    output.ToString(part, true);
    taken += part;
  }
  std::vector<std::int32_t> records;
  int grown = 0;
  std::u16string taken;
};

}  // namespace

class CSV2Output : public ConvertTestFolder {
protected:
  // Opens a CSV text with the header flag set and labels from the header.
  LCSVReader& Open(const std::string& csv, bool header = true, int separator = 0) {
    // Replaces the reader of an earlier Open, so a reference returned before dangles from here on.
    reader_ = std::make_unique<LCSVReader>();
    reader_->SetSeparator(separator);
    EXPECT_TRUE(reader_->Open(WriteFile("in.csv", csv), nullptr, nullptr));
    // The flag decides whether a conversion leaves out record 0. It sets no labels, so one of the
    // two calls below fills them.
    reader_->SetFirstRowIsHeader(header);
    if (header) {
      reader_->ReadHeaderColumns();
    } else {
      reader_->MakeDefaultColumnNames();
    }
    return *reader_;
  }
  // Each call reads the shared reader from its first record again, so a test can convert one table
  // several times. A limit of -1 means no limit.
  std::u16string JSON(int method, int limit = -1) {
    LCSV2JSONOutput output(*reader_);
    output.SetMethod(method);
    LMemChunkBuffer buffer;
    EXPECT_TRUE(output.Convert(limit, buffer));
    return Text(buffer);
  }
  std::u16string XML(int limit = -1) {
    LCSV2XMLOutput output(*reader_);
    LMemChunkBuffer buffer;
    EXPECT_TRUE(output.Convert(limit, buffer));
    return Text(buffer);
  }
  std::unique_ptr<LCSVReader> reader_;
};

TEST_F(CSV2Output, EveryLayoutOfOneTable) {
  Open("Name;City\nAnn;Rome\nBob;Oslo\n");
  EXPECT_EQ(JSON(kCSV2JSONObjectPerRow),
            u"[\n\t{\n\t\t\"Name\": \"Ann\",\n\t\t\"City\": \"Rome\"\n\t},\n"
            u"\t{\n\t\t\"Name\": \"Bob\",\n\t\t\"City\": \"Oslo\"\n\t}\n]\n");
  EXPECT_EQ(JSON(kCSV2JSONArrayPerRow),
            u"[\n\t[ \"Ann\", \"Rome\" ],\n\t[ \"Bob\", \"Oslo\" ]\n]\n");
  EXPECT_EQ(JSON(kCSV2JSONArrayPerColumn),
            u"[\n\t[\n\t\t\"Ann\",\n\t\t\"Bob\"\n\t],\n\t[\n\t\t\"Rome\",\n\t\t\"Oslo\"\n\t]\n]\n");
  EXPECT_EQ(XML(),
            u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rows>\n"
            u"\t<row>\n\t\t<Name>Ann</Name>\n\t\t<City>Rome</City>\n\t</row>\n"
            u"\t<row>\n\t\t<Name>Bob</Name>\n\t\t<City>Oslo</City>\n\t</row>\n</rows>\n");
}

// In JSON the closing text starts with its own line end. With no rows, the opening "[\n" and the
// closing "\n]\n" meet, which gives the blank line.
TEST_F(CSV2Output, EmptyInputGivesOpeningAndClosingText) {
  Open("", false);
  for (int method : {0, 1, 2}) EXPECT_EQ(JSON(method), u"[\n\n]\n");
  EXPECT_EQ(XML(), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rows>\n\n</rows>\n");
}

TEST_F(CSV2Output, RaggedRowsExcludedColumnsAndLimits) {
  Open("a;b;c\n1;2;3;4\n5\n6;;7\n");
  // Excluding b also drops its fields from each row. In 1;2;3;4 the fourth field has no column and
  // is lost, and the row 5 is not padded. By column, c gets 3 and stops at the row 5, so the 7 is
  // not reached.
  reader_->GetColumns()[1].excluded = true;
  EXPECT_EQ(JSON(kCSV2JSONArrayPerRow),
            u"[\n\t[ \"1\", \"3\" ],\n\t[ \"5\" ],\n\t[ \"6\", \"7\" ]\n]\n");
  // A record without the column's field ends that column's array.
  EXPECT_EQ(JSON(kCSV2JSONArrayPerColumn),
            u"[\n\t[\n\t\t\"1\",\n\t\t\"5\",\n\t\t\"6\"\n\t],\n\t[\n\t\t\"3\"\n\t]\n]\n");
  // The limit counts the header record.
  EXPECT_EQ(JSON(kCSV2JSONArrayPerRow, 2), u"[\n\t[ \"1\", \"3\" ]\n]\n");
  // Labels and the exclusion of b stay; only the first line turns into a row, so the limit of 2
  // now gives two rows.
  reader_->SetFirstRowIsHeader(false);
  EXPECT_EQ(JSON(kCSV2JSONArrayPerRow, 2), u"[\n\t[ \"a\", \"c\" ],\n\t[ \"1\", \"3\" ]\n]\n");
}

// Headers and fields that JSON and XML must escape come out as well-formed
// documents holding exactly the CSV's texts.
TEST_F(CSV2Output, HeadersAndFieldsAreEscaped) {
  Open(
      "\"say \"\"hi\"\"\",back\\slash,First Name,a:b,<tag>,1st\n"
      "\"q\"\"x\",C:\\new\\table,tab\there,&amp;,<&>',\x01\n",
      true, kCSVSeparatorComma);
  // JSON comes before XML because the XML conversion replaces the reader's labels by element
  // names; after it this key would be FirstName.
  const std::u16string json = JSON(kCSV2JSONObjectPerRow);
  EXPECT_NE(json.find(u"\"say hi\": \"q\\\"x\""), std::u16string::npos) << Utf16ToUtf8(json);
  EXPECT_NE(json.find(u"\"back\\\\slash\": \"C:\\\\new\\\\table\""), std::u16string::npos);
  EXPECT_NE(json.find(u"\"First Name\": \"tab\\there\""), std::u16string::npos);
  EXPECT_NE(json.find(u"\"1st\": \"\\u0001\""), std::u16string::npos);
  bool wellFormed = false;
  ASSERT_TRUE(ParseJSONTextToTree(json, true, wellFormed));
  EXPECT_TRUE(wellFormed);

  // Element names lose spaces, backslashes, colons, angle brackets and a leading digit, so 1st
  // becomes st. The field &amp; is plain text in CSV, so its ampersand is escaped once more.
  LCSV2XMLOutput output(*reader_);
  LMemChunkBuffer buffer;
  ASSERT_TRUE(output.Convert(-1, buffer));
  const std::u16string xml = Text(buffer);
  EXPECT_NE(xml.find(u"<sayhi>q&quot;x</sayhi>"), std::u16string::npos) << Utf16ToUtf8(xml);
  EXPECT_NE(xml.find(u"<backslash>C:\\new\\table</backslash>"), std::u16string::npos);
  EXPECT_NE(xml.find(u"<FirstName>tab\there</FirstName>"), std::u16string::npos);
  EXPECT_NE(xml.find(u"<ab>&amp;amp;</ab>"), std::u16string::npos);
  EXPECT_NE(xml.find(u"<tag>&lt;&amp;&gt;&apos;</tag>"), std::u16string::npos);
  // XML 1.0 cannot hold U+0001 even as a character reference, so it is replaced and counted.
  EXPECT_NE(xml.find(u"<st>\uFFFD</st>"), std::u16string::npos);
  EXPECT_EQ(output.GetReplacedCharacterCount(), 1u);
  // The reader keeps the element names.
  EXPECT_EQ(reader_->GetColumns()[3].label, u"ab");
}

TEST_F(CSV2Output, XMLRefusesOtherMethods) {
  Open("a\n1\n");
  LCSV2XMLOutput output(*reader_);
  output.SetMethod(1);
  LMemChunkBuffer buffer;
  buffer.AppendString(u"kept");
  EXPECT_FALSE(output.Convert(-1, buffer));
  EXPECT_EQ(Text(buffer), u"kept");
}

TEST_F(CSV2Output, CallbacksSeeEveryRecordAndCanTakeTheOutput) {
  std::string csv = "n;text\n";
  // A row takes about 75 characters of JSON, some 225,000 in all, enough for several reports of
  // growth.
  for (int i = 0; i < 3000; ++i) csv += std::to_string(i) + ";" + std::string(40, 'x') + "\n";
  Open(csv);
  RecordingCallbacks callbacks;
  LCSV2JSONOutput output(*reader_);
  output.SetCallbacks(&callbacks);
  LMemChunkBuffer buffer;
  ASSERT_TRUE(output.Convert(-1, buffer));
  ASSERT_EQ(callbacks.records.size(), 3002u);  // header, rows, the empty last line
  for (std::size_t i = 0; i < callbacks.records.size(); ++i)
    ASSERT_EQ(callbacks.records[i], static_cast<std::int32_t>(i));
  EXPECT_GT(callbacks.grown, 1);
  // What was taken comes first, then the rest added after the last callback; only together are
  // they a whole document.
  const std::u16string all = callbacks.taken + Text(buffer);
  bool wellFormed = false;
  ASSERT_TRUE(ParseJSONTextToTree(all, true, wellFormed));
  EXPECT_TRUE(wellFormed);
  EXPECT_NE(all.find(u"\"n\": \"2999\""), std::u16string::npos);
}

TEST_F(CSV2Output, FileIsWrittenWholeOrNotAtAll) {
  Open("a;b\n\u00e4;\x02\n");
  LCSV2XMLOutput xml(*reader_);
  LValidateResults results;
  ASSERT_TRUE(WriteCSVOutputToFile(xml, -1, Path16("out.xml"), results));
  EXPECT_EQ(ReadFile("out.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rows>\n\t<row>\n\t\t<a>\xC3\xA4</a>\n"
            "\t\t<b>\xEF\xBF\xBD</b>\n\t</row>\n</rows>\n");
  // The replaced U+0002 is reported as a warning and does not stop the file from being written.
  ASSERT_EQ(results.GetCount(), 1u);
  EXPECT_EQ(results.findings[0]->kind, kValidateResultWarning);

  // A target that cannot be written: nothing appears, the reason is an error.
  LCSV2JSONOutput json(*reader_);
  LValidateResults failed;
  EXPECT_FALSE(WriteCSVOutputToFile(json, -1, Path16("missing/out.json"), failed));
  EXPECT_EQ(failed.GetErrorCount(), 1);
  EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));

  // A conversion that fails leaves the old target and no temporary file.
  WriteFile("old.xml", "old");
  xml.SetMethod(3);
  LValidateResults refused;
  EXPECT_FALSE(WriteCSVOutputToFile(xml, -1, Path16("old.xml"), refused));
  EXPECT_EQ(ReadFile("old.xml"), "old");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    (void)entry;
    // A temporary file left behind would make this 4.
    ++files;
  }
  EXPECT_EQ(files, 3);  // in.csv, out.xml, old.xml
}

// A line the file reader cannot return ends the records early; the file is
// then not written as if the conversion were complete.
TEST_F(CSV2Output, UnreadableLineStopsTheFile) {
  // The third line has 3 << 20, or 3,145,728, characters. The row 1;2 is read before it, so
  // without the read error the output would pass for a complete table of one row.
  Open("a;b\n1;2\n" + std::string(3 << 20, 'x') + "\n3;4\n");
  LCSV2JSONOutput json(*reader_);
  WriteFile("out.json", "old");
  LValidateResults results;
  EXPECT_FALSE(WriteCSVOutputToFile(json, -1, Path16("out.json"), results));
  EXPECT_TRUE(reader_->HasReadError());
  EXPECT_EQ(ReadFile("out.json"), "old");
  ASSERT_EQ(results.GetErrorCount(), 1);
  EXPECT_NE(results.findings[0]->description.find(u"Line 3"), std::u16string::npos)
      << Utf16ToUtf8(results.findings[0]->description);
}
