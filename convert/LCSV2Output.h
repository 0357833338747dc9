#pragma once
// The CSV outputs: the records of an LCSVReader written as JSON (three
// layouts) or XML into an LMemChunkBuffer, as UTF-16 text. Every value is
// written as text; column labels become member or element names.
//
// The outputs stream: one record is held at a time, and OnOutputGrown lets
// the caller move full chunks out of the buffer while the conversion runs.

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/LCSVReader.h"
#include "foundation/LMemChunkBuffer.h"

class LCSV2OutputBaseCallbackInterface {
public:
  // After each record read, with the number of records read before it in
  // this pass (the header record included).
  virtual void OnRecordRead(std::int32_t recordsBefore) = 0;
  // After a record whose text added a chunk to `output`; the callee may take
  // the buffer's content.
  virtual void OnOutputGrown(LMemChunkBuffer& output) = 0;

protected:
  ~LCSV2OutputBaseCallbackInterface() = default;
};

// Output kinds.
inline constexpr std::int32_t kCSVOutputJSON = 0;
inline constexpr std::int32_t kCSVOutputXML = 1;

// JSON layouts.
inline constexpr std::int32_t kCSV2JSONObjectPerRow =
    0;  // "An object as array item for each CSV row"
inline constexpr std::int32_t kCSV2JSONArrayPerRow = 1;     // "An array for each CSV row"
inline constexpr std::int32_t kCSV2JSONArrayPerColumn = 2;  // "An array for each CSV column"
// The one XML layout: "An element for each CSV row".
inline constexpr std::int32_t kCSV2XMLElementPerRow = 0;

class LCSV2OutputBase {
public:
  LCSV2OutputBase(const LCSV2OutputBase&) = delete;
  LCSV2OutputBase& operator=(const LCSV2OutputBase&) = delete;
  virtual ~LCSV2OutputBase() = default;

  void SetCallbacks(LCSV2OutputBaseCallbackInterface* callbacks) { callbacks_ = callbacks; }
  void SetMethod(std::int32_t method) { method_ = method; }
  std::int32_t GetMethod() const { return method_; }
  std::int32_t GetOutputKind() const { return kind_; }
  LCSVReader& GetReader() { return reader_; }

  // Empties `output` and writes the whole document from the first record.
  // `recordLimit` counts the records read, the header included; below 1 reads
  // all. True once the closing text is written.
  virtual bool Convert(std::int32_t recordLimit, LMemChunkBuffer& output) = 0;

  // Characters of the input that the output cannot hold at all (characters
  // that XML 1.0 forbids), written as U+FFFD in the last Convert.
  std::uint64_t GetReplacedCharacterCount() const { return replaced_; }

protected:
  LCSV2OutputBase(LCSVReader& reader, std::int32_t kind) : reader_(reader), kind_(kind) {}

  // Reads the next data record of the current pass, honouring the limit and
  // telling the callbacks of every record read; the header row and empty
  // records are passed over. False at the end.
  bool NextDataRecord(std::int32_t recordLimit, std::vector<std::u16string>& fields);
  void AfterRecord(LMemChunkBuffer& output, std::size_t chunksBefore);

  LCSVReader& reader_;
  std::int32_t kind_;
  LCSV2OutputBaseCallbackInterface* callbacks_ = nullptr;
  std::int32_t method_ = 0;
  std::uint64_t replaced_ = 0;
};

class LCSV2JSONOutput : public LCSV2OutputBase {
public:
  explicit LCSV2JSONOutput(LCSVReader& reader) : LCSV2OutputBase(reader, kCSVOutputJSON) {}
  bool Convert(std::int32_t recordLimit, LMemChunkBuffer& output) override;

private:
  void WriteRows(std::int32_t recordLimit, LMemChunkBuffer& output);
  void WriteColumns(std::int32_t recordLimit, LMemChunkBuffer& output);
};

class LCSV2XMLOutput : public LCSV2OutputBase {
public:
  explicit LCSV2XMLOutput(LCSVReader& reader) : LCSV2OutputBase(reader, kCSVOutputXML) {}
  bool Convert(std::int32_t recordLimit, LMemChunkBuffer& output) override;
};

// Appends `field` as the content of a JSON string (plain text: a backslash is
// a backslash).
void AppendJSONEscapedValue(std::u16string_view field, LMemChunkBuffer& output);
// Turns each doubled double quote into one.
void CollapseDoubledQuotes(std::u16string& text);
// The element name of a column label: a valid XML name without ':' (so that
// namespace-aware readers accept it), made by MakeXMLElementName.
std::u16string MakeCSVElementName(std::u16string_view label);
