#pragma once
// LJSON_ANTLR_PrettyPrintImpl: a parse sink that writes an indented form of
// the JSON text being parsed. It builds no tree: every scalar is copied with
// its text from the input (numbers as written, strings with their quotes and
// escapes), so any document can be re-formatted with memory bounded by its
// nesting depth. Short arrays go on one line.
//
// Each open object or array keeps the text written for it in its level's
// buffer; a closed container's text moves to the enclosing level, or to
// `output` at the top, by handing over chunk lists.
//
// After the first syntax or lexical error the sink stops formatting; for
// in-memory input it then copies the rest of the input unchanged, starting at
// the end of the last token written, so a document with an error is never cut
// short.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONImplBase.h"
#include "json/JSONParseEvents.h"
#include "json/JSONParseLevel.h"

// What the host of a pretty-printing run is told.
class LJSON_ANTLR_PrettyPrintImplCallbacks {
public:
  // After every event the sink handled.
  virtual void ReportProgress(const LJSONParsePosition* pos) = 0;
  // At the start of every array and when an object's text grew the enclosing
  // buffer by a chunk. The host may move the chunks of every level buffer, in
  // stack order, to its destination; the sink goes on with emptied buffers.
  virtual void FlushLevels(std::vector<LJSONParseLevel>& levels) = 0;

protected:
  ~LJSON_ANTLR_PrettyPrintImplCallbacks() = default;
};

class LJSON_ANTLR_PrettyPrintImpl : public LJSON_ANTLR_Interface, public LJSON_ANTLR_ImplBase {
public:
  // A long string of file input is written in parts of this many code units,
  // each passing the host's flush point, so that its text is never held whole.
  static constexpr std::size_t kStringPieceUnits = std::size_t{1} << 16;

  LJSON_ANTLR_PrettyPrintImpl(LMemChunkBuffer* outputBuffer,
                              LJSON_ANTLR_PrettyPrintImplCallbacks* hostCallbacks);

  bool HasParserError() const { return hasParserError; }
  bool HasLexerError() const { return hasLexerError; }

  // Re-prints a JSON text on one line into `target` with a nested sink of
  // this sink's settings; false for an empty text or a text with errors.
  bool PrettyPrintCompact(std::u16string_view text, LMemChunkBuffer* target,
                          LJSON_ANTLR_PrettyPrintImplCallbacks* hostCallbacks);

  // Member names and string values are decoded before they are written. The
  // result is for reading only: a decoded quote or control character makes
  // it invalid JSON, so no output that is saved may use it.
  uint8_t unescapeStrings = 0;
  uint8_t multiLine = 1;     // line end "\n"; otherwise one blank
  uint8_t indentLevels = 1;  // indentation before values and closing brackets
  uint8_t compactPass = 0;   // the nested one-line pass: no array compaction
  uint8_t hasParserError = 0;
  uint8_t hasLexerError = 0;
  uint8_t stopped = 0;
  uint8_t stringInParts = 0;  // a long string's first parts are written
  LJSONParsePosition lastPosition;
  LJSONParsePosition firstParserError;
  LJSONParsePosition firstLexerError;
  LJSON_ANTLR_PrettyPrintImplCallbacks* callbacks;  // lent, may be null

  void OnMemberName(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnBeginObject(const LJSONParsePosition* pos) override;
  void OnEndObject(const LJSONParsePosition* pos) override;
  void OnBeginArray(const LJSONParsePosition* pos) override;
  void OnEndArray(const LJSONParsePosition* pos) override;
  void OnComma(const LJSONParsePosition* pos) override;
  void OnString(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnInteger(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnDouble(const char16_t* text, const LJSONParsePosition* pos) override;
  void OnTrue(const LJSONParsePosition* pos) override;
  void OnFalse(const LJSONParsePosition* pos) override;
  void OnNull(const LJSONParsePosition* pos) override;
  void OnParserError(bool isExtraInput, const char16_t* text,
                     const LJSONParsePosition* pos) override;
  void OnLexerError(const char16_t* text, const LJSONParsePosition* pos) override;
  bool StopRequested() override { return hasParserError || hasLexerError; }
  bool WantsRestOfInput() override { return (hasParserError || hasLexerError) && !stopped; }
  void OnStop(const char16_t* text, const LJSONParsePosition* pos, const char16_t* start) override;
  bool ReadsTextsByLength() const override { return true; }
  std::size_t StringPieceUnits() const override { return kStringPieceUnits; }
  void OnStringPiece(const char16_t* text, const LJSONParsePosition* pos) override;
  // Called by the driver after the parse: when an error ended it without
  // OnStop (an error at the very end of the input), does what OnStop does.
  void Finish(const LJSONParsePosition* pos);

private:
  LMemChunkBuffer* CurrentBuffer();
  void WriteLineEnd(LMemChunkBuffer* buffer);
  void WriteLevelIndent(int depth, LMemChunkBuffer* buffer);
  void WriteMemberPrefix(std::u16string_view name, LMemChunkBuffer* buffer);
  // Indentation, the pending member name inside objects, then the token.
  void WriteScalar(std::u16string_view token, bool decode, const LJSONParsePosition* pos);
  // A further part of a long string, after what is written of it.
  void WriteStringPart(std::u16string_view part, const LJSONParsePosition* pos);
  // The one-line form of an array's multi-line text; false when it cannot be
  // made.
  bool CompactArrayText(const std::u16string& text, std::u16string& line);

  // Appends `"name": ` as WriteMemberPrefix writes it, and the indentation
  // of `depth` levels as WriteIndent writes it.
  void AppendMemberPrefixText(std::u16string_view name, std::u16string& text) const;
  void AppendIndentText(int depth, std::u16string& text) const;
  // Keeps the chunk of a closed array's text for the next array level.
  void KeepLevelChunk(LMemChunkBuffer& text);

  // The one-line form of each open array, written beside its text: for
  // short arrays, so that closing one needs no second pass over its text.
  struct ArrayLine {
    std::u16string text;  // OneLineForm of the array's text so far
    bool valid = false;   // false: made from the text at the close, if at all
  };
  // True when lines are written beside the text (a pass with line ends,
  // blanks for indentation and undecoded strings).
  bool WritesArrayLines() const;
  // Appends the one-line form of a piece just written to the innermost
  // array's text.
  void AppendToLine(std::u16string_view piece);
  // The innermost array's line can no longer follow its text.
  void DropLine();

  std::vector<ArrayLine> arrayLines_;  // the first openLines_ are the open arrays'
  std::size_t openLines_ = 0;
  // A short array's multi-line text and its one-line form while it closes.
  std::u16string arrayText_;
  std::u16string arrayLine_;
  std::u16string scalarText_;  // what one append writes
  LMemChunkBuffer::ChunkList spareLevelChunks_;
};
