#pragma once
// LCSVReader: reads a CSV text, from a file of any size or from an in-memory
// buffer, record by record, on top of the large-text-file reader.
//
// Fields follow RFC 4180: a field that starts with a double quote is quoted;
// inside it the separator and line breaks are text, a doubled double quote is
// one double quote, and the closing quote is the one followed by the
// separator or the end of the line. Quotes inside an unquoted field are text.
// Malformed quoting is never an error: a quote left open joins the following
// lines to the field until a closing quote comes.
//
// Two ways of reading share one window of loaded lines: by record index from
// the start (previews of the first few thousand lines, after LoadLineRange)
// and sequentially (conversions), which loads windows of 10001 lines and never
// holds more of the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LLargeTextFile.h"
#include "foundation/LMemChunkBuffer.h"

// One column of the CSV input.
struct LCSVColumn {
  std::u16string label;   // the JSON member name or XML element name
  bool excluded = false;  // left out of the outputs
};

// Column separators.
inline constexpr std::int32_t kCSVSeparatorSemicolon = 0;
inline constexpr std::int32_t kCSVSeparatorComma = 1;
inline constexpr std::int32_t kCSVSeparatorTab = 2;

// Lines loaded at a time by sequential reading, beyond the first.
inline constexpr std::uint32_t kCSVWindowLines = 10000;

class LCSVReader {
public:
  LCSVReader() = default;
  LCSVReader(const LCSVReader&) = delete;
  LCSVReader& operator=(const LCSVReader&) = delete;
  virtual ~LCSVReader();

  // Opens the file at `path`, or for an empty path the text in `buffer`
  // (UTF-16 when it starts with a UTF-16 byte-order mark or looks like 16-bit
  // text, else UTF-8; GetFile().SetCodePage chooses another 8-bit encoding).
  // Resets the window and the sequential position; columns and settings stay.
  bool Open(std::u16string_view path, const LMemChunkBuffer* buffer,
            LLargeTextFileProgress* progress);
  // The file reader (for its code page and line count); clears the window.
  LLargeTextFile& GetFile();
  const std::u16string& GetPath() const { return path_; }
  // Why Open failed.
  const std::u16string& GetMessage() const { return file_.GetMessage(); }

  // 0 ";", 1 ",", 2 tab; any other value reads as ";".
  void SetSeparator(std::int32_t separator) { separator_ = separator; }
  std::int32_t GetSeparator() const { return separator_; }
  char16_t SeparatorChar() const;
  void SetFirstRowIsHeader(bool header) { firstRowIsHeader_ = header; }
  bool IsFirstRowHeader() const { return firstRowIsHeader_; }

  // Loads lines `first` to `last` (from 0, clipped to the line count) as the
  // window; nothing changes for an empty or invalid range.
  void LoadLineRange(std::uint32_t first, std::uint32_t last);
  void ClearLoadedLines();

  // The fields of record `index` (from 0), read from the first line on. The
  // lines of a quoted field that spans lines are joined without a line break,
  // as a preview cell shows them. An index past the last record gives none.
  void ReadRecordFields(std::uint32_t index, std::vector<std::u16string>& fields);

  void ResetSequentialRead();
  // The next record; a field spanning lines holds "\n" where they join. False
  // at the end of the input, and for a record whose quoted field is still open
  // at the end.
  bool ReadNextRecord(std::vector<std::u16string>& fields);
  std::int32_t GetRecordsRead() const { return recordsRead_; }
  // True when sequential reading stopped before the end of the input because
  // lines could not be read (a line longer than the file reader allows, a
  // read error); the reason is in GetReadError. Reset by Open and
  // ResetSequentialRead.
  bool HasReadError() const { return !readError_.empty(); }
  const std::u16string& GetReadError() const { return readError_; }

  // The number of fields of record 0.
  std::int32_t CountColumns();
  // Column labels from the fields of record 0 (white space at both ends and
  // every double quote removed). False when nothing is open.
  bool ReadHeaderColumns();
  // Labels "Column 1", "Column 2", ... for every field of record 0.
  void MakeDefaultColumnNames();
  std::vector<LCSVColumn>& GetColumns() { return columns_; }

  // Splits one line into raw fields (quotes kept, for TrimFieldQuotes).
  // `inQuotes` carries a quoted field that is still open from line to line.
  // A line of length 0 gives no field.
  void SplitLine(std::u16string_view line, std::vector<std::u16string>& fields,
                 bool& inQuotes) const;

private:
  bool IsOpen() const { return open_; }
  // Line `line` from the window, or read alone; false when it cannot be read.
  bool GetLine(std::uint32_t line, std::u16string& text);
  bool LoadWindowFrom(std::uint32_t first);
  // Drops a byte-order mark that decoding left at the start of the text.
  void StripMark(std::uint32_t line, std::u16string& text) const;

  std::u16string path_;
  LLargeTextFile file_;
  bool open_ = false;
  std::uint32_t nextLine_ = 0;
  std::int32_t recordsRead_ = 0;
  std::int64_t firstLoadedLine_ = -1;
  std::int64_t lastLoadedLine_ = -1;
  std::vector<LLineText> loadedLines_;
  std::int32_t separator_ = kCSVSeparatorSemicolon;
  std::vector<LCSVColumn> columns_;
  bool firstRowIsHeader_ = false;
  std::u16string readError_;
};

// Removes the quoting of raw fields: a field that starts with a double quote
// loses it and its closing quote, and its doubled quotes become single ones.
// Unquoted fields stay as they are.
void TrimFieldQuotes(std::vector<std::u16string>& fields);
