#pragma once
// LJSON_ANTLR_RemoveWhitespaceImpl: a parse sink that writes the JSON text
// being parsed without any white space between tokens. Every scalar token is
// copied unchanged (strings keep their escapes and inner blanks, numbers their
// text); no tree is built and nothing is buffered per level, so inputs of any
// size can be minified while the host drains the output.
//
// Errors, syntactic and lexical, only set hasError: the parser resumes after
// them, so the output is then no faithful copy and the driver reports failure.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONImplBase.h"
#include "json/JSONParseEvents.h"
#include "json/JSONParseLevel.h"

class LJSONRemoveWhitespaceImplCallbacks {
public:
  // After a string, an integer, the end of an object or of an array, when
  // that event made `output` start a new chunk. The host may move the output's
  // chunks to its destination and clear it; the sink goes on appending.
  virtual void OnOutputGrown(std::vector<LJSONParseLevel>& levels, LMemChunkBuffer* output,
                             const LJSONParsePosition* pos) = 0;

protected:
  ~LJSONRemoveWhitespaceImplCallbacks() = default;
};

class LJSON_ANTLR_RemoveWhitespaceImpl : public LJSON_ANTLR_Interface, public LJSON_ANTLR_ImplBase {
public:
  LJSON_ANTLR_RemoveWhitespaceImpl(LMemChunkBuffer* outputBuffer,
                                   LJSONRemoveWhitespaceImplCallbacks* hostCallbacks);

  uint8_t hasError = 0;
  uint8_t stringInParts = 0;                      // a long string's first parts are written
  LJSONRemoveWhitespaceImplCallbacks* callbacks;  // lent, may be null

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
  void OnParserError(bool, const char16_t*, const LJSONParsePosition*) override {
    FlushComma();
    hasError = 1;
  }
  void OnLexerError(const char16_t*, const LJSONParsePosition*) override {
    FlushComma();
    hasError = 1;
  }
  bool StopRequested() override { return false; }
  bool WantsRestOfInput() override { return false; }
  void OnStop(const char16_t*, const LJSONParsePosition*, const char16_t*) override {}
  bool ReadsTextsByLength() const override { return true; }
  // A long string of file input comes in parts of this many code units, each
  // passing the host's growth point, so that its text is never held whole.
  std::size_t StringPieceUnits() const override { return std::size_t{1} << 16; }
  void OnStringPiece(const char16_t* text, const LJSONParsePosition* pos) override;

private:
  // The member-name prefix when the innermost level is an object, then the token.
  void WriteValue(std::u16string_view token);
  // Appends `rest`, after the pending comma and, for `member`, after the
  // pending name as `"name":`.
  void Emit(bool member, std::u16string_view rest);
  // Writes a comma that waits for what follows it.
  void FlushComma();
  void ReportGrowth(size_t chunksBefore, const LJSONParsePosition* pos);
  // A member's name with its value (or its opening bracket), put together
  // for one append; it keeps its room from member to member.
  std::u16string memberText_;
  // One entry per open container, innermost last: 1 for an array, 0 for an
  // object. The sink needs nothing else of a level, so it keeps no level
  // records (`levels` stays empty).
  std::vector<std::uint8_t> openArrays_;
  // A comma is written with the token after it, in one append.
  bool commaPending_ = false;
};
