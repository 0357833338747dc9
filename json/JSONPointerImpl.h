#pragma once
// LJSON_ANTLR_JSONPointerImpl: a parse sink that follows the parse position
// through the level stack without building a tree or writing text. It
// answers two questions about a JSON text:
//  - pointer search (SetTargetPointer): where does a JSON Pointer point? A
//    member is located at its name token, an array item at its first token,
//    the empty pointer at the root's opening bracket. A leading "#" and the
//    leading "/" may be left out.
//  - position search (SetTargetPosition): which JSON Pointer belongs to a
//    line and column, and what kind of value stands there?
// It also records duplicate member names on request and reports member
// names that run across a line break (usually a string left open).
//
// The parse stops after the first complete value that follows the moment the
// target was found or passed, so lookups near the top of big texts are cheap.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LMemChunkBuffer.h"
#include "json/JSONImplBase.h"
#include "json/JSONParseEvents.h"

class LJSON_ANTLR_JSONPointerImpl : public LJSON_ANTLR_Interface, public LJSON_ANTLR_ImplBase {
public:
  struct DuplicateName {
    std::u16string name;
    LJSONParsePosition position;
  };

  // The buffer is never written.
  explicit LJSON_ANTLR_JSONPointerImpl(LMemChunkBuffer* outputBuffer);

  // Null means the empty pointer (the root).
  void SetTargetPointer(const char16_t* pointer);
  // Position mode at a 1-based line and column.
  void SetTargetPosition(int32_t line, int32_t column);
  void EnableDuplicateNameCheck() { checkDuplicateNames = 1; }

  // The pointer search consumed the whole pointer and matched.
  bool IsTargetLocated() const { return segmentMatched && remainingPointer.empty(); }
  // The segment expected at the depth where the search stopped, and its index.
  int32_t GetUnmatchedSegment(std::u16string& segment) const;
  std::u16string GetRemainingPointer() const { return remainingPointer; }
  // Whether a syntax error came before the search ended, and its line.
  bool GetFirstParserError(int32_t& line) const;
  // Position mode: the pointer and value kind found (kinds: 0 name or none,
  // 1 string, 2 integer, 3 double, 4 boolean, 5 null, 6 object, 7 array);
  // false when none was found or a member name held a line break.
  bool GetFoundPointer(std::u16string& pointer, int32_t& kind) const;
  bool GetBrokenNameError(LJSONParsePosition& position) const;

  int32_t foundLine = 0, foundColumn = 0, foundLength = 0;
  std::vector<DuplicateName> duplicateNames;
  std::u16string currentSegment;
  std::u16string targetPointer;
  uint8_t brokenNameSeen = 0;
  LJSONParsePosition brokenNamePosition;
  std::u16string remainingPointer;
  int32_t expectedIndex = -1;
  uint8_t pointerExhausted = 0;
  uint8_t segmentMatched = 0;
  uint8_t targetFound = 0;
  uint8_t parseErrorSeen = 0;
  int32_t parseErrorLine = -1;
  int32_t segmentsConsumed = 0;
  uint8_t positionMode = 0;
  int32_t targetLine = -1, targetColumn = -1;
  std::u16string foundPointer;
  uint8_t pointerFound = 0;
  int32_t foundKind = 0;
  uint8_t checkDuplicateNames = 0;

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
  bool StopRequested() override { return targetFound; }
  bool WantsRestOfInput() override { return false; }
  void OnStop(const char16_t*, const LJSONParsePosition*, const char16_t*) override {}

private:
  enum class Event { MemberName, Value, BeginContainer, EndContainer, Comma };

  void BeginContainer(bool isArray, const LJSONParsePosition* pos);
  void OnScalar(int32_t kind, const LJSONParsePosition* pos);
  void CountArrayItem(const LJSONParsePosition* pos);
  void RecordTargetLocation(const LJSONParsePosition* pos);
  void AdvanceTargetSegment();
  void TrackPosition(Event event, int32_t kind, const LJSONParsePosition* pos,
                     std::u16string_view memberName);

  // A hit on a member name takes the kind of the member's value.
  bool kindFromNextValue = false;
};

// Finds where `pointer` points in `text`: line and column (1-based) and the
// length of the token there. False when it points nowhere, with `message`
// "JSON parsing error at line %d", "Unable to locate \"<segment>\"",
// "Unable to resolve remaining pointer \"<rest>\"", or empty.
bool LocateJSONPointerInText(const char16_t* pointer, std::u16string_view text, int32_t& line,
                             int32_t& column, int32_t& length, std::u16string& message);
