#pragma once
// LCSVOutputFromJSON: turns the items of one JSON array, found by a JSON
// Pointer, into CSV lines while the JSON text is parsed. No tree is built:
// only the values of the current item are held, and each line is appended to
// the output buffer as soon as its item closes, so inputs of any size stream
// through.
//
// Each data line is one item of the array (an object or an array); each
// column is the item's value whose label (its path below the item, such as
// "/name" or "/tags/0") equals a column definition of the settings.

#include <antlr3.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/LJSON2CSVSettings.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/LValidateResults.h"
#include "json/JSONImplBase.h"
#include "json/JSONParseCall.h"
#include "json/JSONParseEvents.h"

class LCSVOutputFromJSONCallbackInterface {
public:
  // After each data line, with the number of lines written before it (the
  // header line included).
  virtual void OnRowWritten(std::int32_t rowsBefore) = 0;
  // After a data line that added a chunk to `output`; the callee may take
  // the buffer's content.
  virtual void OnOutputGrown(LMemChunkBuffer& output) = 0;

protected:
  ~LCSVOutputFromJSONCallbackInterface() = default;
};

// What a CSV output made from JSON offers its callers besides the text.
class LCSVOutputBase {
public:
  explicit LCSVOutputBase(const LJSON2CSVSettings& settings) : settings_(settings) {}
  virtual ~LCSVOutputBase() = default;
  // The errors found in the input.
  virtual LValidateResults& GetResults() = 0;
  // Adds an error "Unexpected character(s): " + text at a line and column;
  // a character right behind the previous one joins its finding.
  virtual void AddError(std::u16string_view text, std::int32_t line, std::int32_t column) = 0;

protected:
  const LJSON2CSVSettings& settings_;
};

// One collected value.
struct LCSVValueCell {
  std::int32_t kind = 0;  // 0 string, 1 integer, 2 double, 3 true, 4 false, 5 null
  std::u16string label;
  std::u16string rawText;  // a string with its quotes and escapes as written
  std::u16string relativePath;
  std::int32_t depth = 0;
  bool indexLabel = false;
};

// The findings the error list holds before further ones are dropped.
inline constexpr std::uint32_t kMaxJSONToCSVErrors = 50;

class LCSVOutputFromJSON : public LJSON_ANTLR_Interface,
                           public LJSON_ANTLR_ImplBase,
                           public LCSVOutputBase {
public:
  // Takes over `input` (an in-memory text stream or a file stream, or null
  // for a converter run over an LJSONParseCall); `output` and `settings` are
  // lent and must outlive the converter.
  LCSVOutputFromJSON(pANTLR3_INPUT_STREAM input, LMemChunkBuffer* output,
                     const LJSON2CSVSettings& settings);
  ~LCSVOutputFromJSON() override;

  void SetCallbacks(LCSVOutputFromJSONCallbackInterface* callbacks) { callbacks_ = callbacks; }
  // The most lines to write, the header line included; below 1: no limit.
  void SetRowLimit(std::int32_t limit) { rowLimit_ = limit; }

  // Converts; true when the parser ran, also over input with errors (they are
  // in GetResults). Works once: a second call returns false.
  bool Run(bool inputIsText);
  // Converts what `call` reads (a converter made without an input stream);
  // true when the parse ran, also over input with errors.
  bool Run(LJSONParseCall& call);

  // The labels of the values of the lines written, in code-unit order.
  const std::set<std::u16string>& GetColumnLabels() const { return columnLabels_; }
  std::int32_t GetRowCount() const { return rowCount_; }

  LValidateResults& GetResults() override { return results_; }
  void AddError(std::u16string_view text, std::int32_t line, std::int32_t column) override;

  void OnMemberName(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnBeginObject(const LJSONParsePosition* pos) override;
  void OnEndObject(const LJSONParsePosition* pos) override;
  void OnBeginArray(const LJSONParsePosition* pos) override;
  void OnEndArray(const LJSONParsePosition* pos) override;
  void OnComma(const LJSONParsePosition*) override {}
  void OnString(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnInteger(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnDouble(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnTrue(const LJSONParsePosition* pos) override;
  void OnFalse(const LJSONParsePosition* pos) override;
  void OnNull(const LJSONParsePosition* pos) override;
  void OnParserError(bool isExtraInput, const char16_t* text,
                     const LJSONParsePosition* pos) override;
  void OnLexerError(const char16_t* text, const LJSONParsePosition* pos) override;
  bool StopRequested() override;
  bool WantsRestOfInput() override { return false; }
  void OnStop(const char16_t*, const LJSONParsePosition*, const char16_t*) override {}

private:
  bool started_ = false;  // Run works once
  enum class Container { BeginObject, EndObject, BeginArray, EndArray };

  // Whether the innermost open container lies at or below the target.
  bool IsTargetRoot() const;
  void TrackTarget();
  void UpdateCollecting(Container event);
  void OnValue(std::int32_t kind, std::u16string_view rawText);
  void WriteLine();
  void WriteHeader();
  std::u16string Field(std::u16string_view rawText) const;

  pANTLR3_INPUT_STREAM input_;
  std::vector<std::u16string> targetSegments_;
  std::int32_t targetDepth_ = -1;
  std::u16string targetPath_;
  std::int32_t targetPathLength_ = -1;
  bool done_ = false;
  bool scalarRows_ = false;
  bool collecting_ = false;
  std::vector<LCSVValueCell> pendingLine_;
  std::set<std::u16string> columnLabels_;
  std::int32_t rowCount_ = 0;
  std::int32_t rowLimit_ = -1;
  bool curlyQuotesToPlain_ = false;
  std::u16string separator_;
  LCSVOutputFromJSONCallbackInterface* callbacks_ = nullptr;
  LValidateResults results_;
  std::int32_t lastErrorColumn_ = 0;
  std::u16string line_;  // reused for each line
};

// One CSV field from a JSON string token (its quotes and escapes as written),
// a number or a column definition: the escapes are decoded (an escaped
// slash, \b and \f stay as written), quotes doubled,
// and the field is enclosed in quotes when it holds the separator, a quote or
// a line break (RFC 4180). With `curlyQuotesToPlain` the typographic double
// quotes U+201C and U+201D become plain ones.
std::u16string QuoteCSVField(std::u16string_view text, bool curlyQuotesToPlain,
                             std::u16string_view separator);

// Whether an encoding turns the typographic double quotes into plain ones:
// true when it cannot hold them.
bool EncodingMapsCurlyQuotesToPlain(TextEncoding encoding);
