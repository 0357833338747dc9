/*
 * Follows parse events through a stack of open levels to find where a JSON Pointer lands in a
 * text, or which pointer belongs to a line and column. A pointer search holds one expected segment
 * at a time: segmentsConsumed is the depth at which it may match, and a matched container brings
 * up the next one. A position search leaves the segments alone and compares token positions with
 * the target instead. The target must be set before the parse, because the first container already
 * uses it. Both searches end by raising targetFound, which StopRequested hands to the parser.
 */
#include "json/JSONPointerImpl.h"

#include "foundation/TextFormat.h"
#include "json/JSONParseLevel.h"
#include "json/JSONParseProgress.h"
#include "json/JSONParser.h"
#include "json/JSONValueEquality.h"

namespace {

// Takes at most one quote off each end, so a name left open still gives its text: "ab without the
// closing quote becomes ab, and a lone quote becomes empty.
std::u16string_view StripQuotes(std::u16string_view token) {
  if (!token.empty() && token.front() == u'"') token.remove_prefix(1);
  if (!token.empty() && token.back() == u'"') token.remove_suffix(1);
  return token;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, not a negative line number.
int32_t Clamp32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

LJSON_ANTLR_JSONPointerImpl::LJSON_ANTLR_JSONPointerImpl(LMemChunkBuffer* outputBuffer)
    : LJSON_ANTLR_ImplBase(outputBuffer) {}

void LJSON_ANTLR_JSONPointerImpl::SetTargetPointer(const char16_t* pointer) {
  targetPointer = pointer ? pointer : u"";
  remainingPointer = targetPointer;
  // "#/a/b" is searched as "/a/b", while targetPointer keeps the text as given.
  if (!remainingPointer.empty() && remainingPointer.front() == u'#') remainingPointer.erase(0, 1);
  segmentMatched = 0;
  targetFound = 0;
  segmentsConsumed = 0;
}

void LJSON_ANTLR_JSONPointerImpl::SetTargetPosition(int32_t line, int32_t column) {
  positionMode = 1;
  targetLine = line;
  targetColumn = column;
}

// The returned index is -1 unless the segment was taken up inside an array.
int32_t LJSON_ANTLR_JSONPointerImpl::GetUnmatchedSegment(std::u16string& segment) const {
  segment = currentSegment;
  return expectedIndex;
}

bool LJSON_ANTLR_JSONPointerImpl::GetFirstParserError(int32_t& line) const {
  line = parseErrorLine;
  return parseErrorSeen;
}

// Both outputs are written even when the result is false, so callers must look at the result
// first.
bool LJSON_ANTLR_JSONPointerImpl::GetFoundPointer(std::u16string& pointer, int32_t& kind) const {
  pointer = foundPointer;
  kind = foundKind;
  return pointerFound && !brokenNameSeen;
}

bool LJSON_ANTLR_JSONPointerImpl::GetBrokenNameError(LJSONParsePosition& position) const {
  position = brokenNamePosition;
  return brokenNameSeen;
}

// The first recorded location stays. A match on an earlier segment records nothing, because
// pointerExhausted is set only once the last segment has been taken.
void LJSON_ANTLR_JSONPointerImpl::RecordTargetLocation(const LJSONParsePosition* pos) {
  if (!segmentMatched || targetFound || !pointerExhausted || positionMode || !pos) return;
  foundLine = Clamp32(pos->line);
  foundColumn = Clamp32(pos->column);
  foundLength = pos->length;
  targetFound = 1;
}

void LJSON_ANTLR_JSONPointerImpl::AdvanceTargetSegment() {
  currentSegment.clear();
  expectedIndex = -1;
  if (positionMode) return;
  // A container has opened below the last segment, so nothing is left to expect. segmentMatched
  // stays set here, since IsTargetLocated reads it after the parse.
  if (pointerExhausted) {
    targetFound = 1;
    segmentsConsumed = 0;
    return;
  }
  std::u16string segment;
  int index = -1;
  bool exhausted = false;
  PopJSONPointerSegmentUnescaped(remainingPointer, segment, index, exhausted);
  if (exhausted) pointerExhausted = 1;
  // The text "1" counts as an index only inside an array; in an object it stays a plain member
  // name.
  if (!levels.empty() && levels.back().isArray) expectedIndex = index;
  currentSegment = std::move(segment);
  ++segmentsConsumed;
  segmentMatched = 0;
}

// Runs before a container pushes its own level, so the item is counted in the array around it. For
// "/a/1" in {"a":[5,6]}, the array opens at depth 2 with segmentsConsumed 2 and expectedIndex 1,
// and the 6 matches.
void LJSON_ANTLR_JSONPointerImpl::CountArrayItem(const LJSONParsePosition* pos) {
  if (levels.empty() || !levels.back().isArray) return;
  const int32_t item = ++levels.back().itemIndex;
  if (static_cast<int32_t>(levels.size()) == segmentsConsumed && expectedIndex != -1 &&
      expectedIndex == item) {
    segmentMatched = 1;
    RecordTargetLocation(pos);
  }
}

void LJSON_ANTLR_JSONPointerImpl::TrackPosition(Event event, int32_t kind,
                                                const LJSONParsePosition* pos,
                                                std::u16string_view memberName) {
  // Once a pointer is found, later events must not overwrite foundKind.
  if (!positionMode || pointerFound || !pos) return;
  foundKind = kind;
  if (pos->line < targetLine || pos->column < 1) return;
  const bool sameLine = pos->line == targetLine;
  const bool hasSpan = event == Event::MemberName || event == Event::Value;
  // A token at column 5 with length 4 covers columns 5 to 8. Brackets and commas have no span
  // here, so a target on one of them is settled by a later token that passes it.
  const bool hit = sameLine && hasSpan && pos->column <= targetColumn &&
                   targetColumn <= pos->column + pos->length - 1;
  const bool pass = pos->line > targetLine || (sameLine && pos->column > targetColumn);
  if (!hit && !pass) return;

  std::u16string name;
  // Passing a member name leaves the name empty: the target lies before that member and belongs to
  // the container. A pending name still counts after its scalar, so in {"a": 1   } a target in the
  // blanks before the brace gives member a.
  if (hit && event == Event::MemberName) {
    name = memberName;
  } else if (hasPendingName && !pendingName.empty() &&
             ((hit && event == Event::Value) || (pass && event != Event::MemberName))) {
    name = pendingName;
  } else if (event == Event::BeginContainer && !levels.empty()) {
    const bool root = levels.size() == 1;
    const bool insideObject = levels.size() >= 2 && !levels[levels.size() - 2].isArray;
    // A root array stands under no name: its placeholder name is no pointer token.
    if ((root || insideObject) && levels.back().hasName) name = levels.back().name;
  }
  // The container was pushed before this call but starts behind the target, so its level must not
  // be part of the path.
  const bool dropLast = pass && event == Event::BeginContainer;
  foundPointer = BuildCurrentPath(name, dropLast, false);
  pointerFound = 1;
  targetFound = 1;
  if (hit && event == Event::Value) return;
  if (hit && event == Event::MemberName) {
    foundKind = kJSONValueNotSet;
    kindFromNextValue = true;
    return;
  }
  foundKind = levels.empty() ? kind : (levels.back().isArray ? kJSONValueArray : kJSONValueObject);
}

void LJSON_ANTLR_JSONPointerImpl::OnMemberName(const char16_t* text,
                                               const LJSONParsePosition* pos) {
  const std::u16string_view token = EventText(text, pos);
  if (memberNameObserver) {
    const std::u16string_view name = StripQuotes(token);
    LJSONParseProgress progress;
    progress.line = pos ? pos->line : 0;
    progress.column = pos ? pos->column : 0;
    progress.events = 1;
    progress.name = name;
    memberNameObserver->OnProgress(progress);
  }
  // Returns before pendingName is set, so a broken name takes no part in matching or the duplicate
  // check. Only the first one is kept.
  if (!token.empty() && token.find(u'\n') != std::u16string_view::npos) {
    if (!brokenNameSeen) {
      brokenNameSeen = 1;
      if (pos) brokenNamePosition = *pos;
      foundPointer = BuildCurrentPath(u"", kKeepLastLevel, kPlainNames);
    }
    return;
  }
  pendingName = StripQuotes(token);
  hasPendingName = true;
  if (positionMode) {
    TrackPosition(Event::MemberName, kJSONValueNotSet, pos, pendingName);
    return;
  }
  // Names are compared with their escapes undecoded, within one object. Each repeat is reported
  // but the name is stored once: three members named a give two entries, at the second and third.
  if (checkDuplicateNames && !levels.empty()) {
    auto& names = levels.back().memberNames;
    bool seen = false;
    for (const auto& name : names) {
      if (name == pendingName) {
        seen = true;
        break;
      }
    }
    if (seen) {
      duplicateNames.push_back({pendingName, pos ? *pos : LJSONParsePosition()});
    } else {
      names.push_back(pendingName);
    }
  }
  if (segmentsConsumed > 0 && segmentsConsumed == static_cast<int32_t>(levels.size())) {
    // Pointers built from the tree keep the names' escapes, pointers typed
    // by people hold plain characters: either form matches.
    if (pendingName == currentSegment || (pendingName.find(u'\\') != std::u16string::npos &&
                                          DecodeJSONStringText(pendingName) == currentSegment)) {
      segmentMatched = 1;
      RecordTargetLocation(pos);
    }
  }
}

void LJSON_ANTLR_JSONPointerImpl::BeginContainer(bool isArray, const LJSONParsePosition* pos) {
  CountArrayItem(pos);
  if (kindFromNextValue) {
    foundKind = isArray ? kJSONValueArray : kJSONValueObject;
    kindFromNextValue = false;
  }
  // Applies to the outermost container only. An empty first segment stands for the root itself: it
  // counts as matched at depth 0, and the code below then takes the next segment for depth 1.
  if (!segmentMatched && !targetFound && segmentsConsumed == 0 && levels.empty()) {
    AdvanceTargetSegment();
    if (currentSegment.empty() && !positionMode) {
      segmentsConsumed = 0;
      segmentMatched = 1;
    }
  }
  if (isArray) {
    PushArrayLevel();
  } else {
    PushObjectLevel();
  }
  // Must follow the push, because AdvanceTargetSegment looks at the new top level to decide
  // whether the segment is an index.
  if (segmentMatched) {
    RecordTargetLocation(pos);
    AdvanceTargetSegment();
  }
  TrackPosition(Event::BeginContainer, kJSONValueNotSet, pos, u"");
}

void LJSON_ANTLR_JSONPointerImpl::OnBeginObject(const LJSONParsePosition* pos) {
  BeginContainer(false, pos);
}

void LJSON_ANTLR_JSONPointerImpl::OnBeginArray(const LJSONParsePosition* pos) {
  BeginContainer(true, pos);
}

void LJSON_ANTLR_JSONPointerImpl::OnEndObject(const LJSONParsePosition* pos) {
  // Tracked before the pop, so a target just ahead of the closing brace still belongs to this
  // object.
  TrackPosition(Event::EndContainer, kJSONValueNotSet, pos, u"");
  PopLevel();
}

void LJSON_ANTLR_JSONPointerImpl::OnEndArray(const LJSONParsePosition* pos) {
  // The array ended short of the wanted index, such as two items for index 3. Dropping the index
  // keeps a later array at the same depth from matching it.
  if (!positionMode && !levels.empty() && levels.back().isArray &&
      static_cast<int32_t>(levels.size()) == segmentsConsumed && expectedIndex != -1 &&
      levels.back().itemIndex < expectedIndex) {
    segmentMatched = 0;
    expectedIndex = -1;
  }
  TrackPosition(Event::EndContainer, kJSONValueNotSet, pos, u"");
  PopLevel();
}

void LJSON_ANTLR_JSONPointerImpl::OnComma(const LJSONParsePosition* pos) {
  // Tracked before the name is cleared, so blanks between a value and its comma still belong to
  // that member.
  TrackPosition(Event::Comma, kJSONValueNotSet, pos, u"");
  pendingName.clear();
  hasPendingName = false;
}

void LJSON_ANTLR_JSONPointerImpl::OnScalar(int32_t kind, const LJSONParsePosition* pos) {
  CountArrayItem(pos);
  // The target was on this value's member name, which had no kind of its own yet.
  if (kindFromNextValue) {
    foundKind = kind;
    kindFromNextValue = false;
  }
  // A member matched the expected segment but holds a scalar, so the pointer
  // cannot go on below it: the match ends here rather than carrying over to
  // a later sibling container.
  if (!positionMode && segmentMatched && !pointerExhausted && !targetFound &&
      static_cast<int32_t>(levels.size()) == segmentsConsumed && !currentSegment.empty() &&
      expectedIndex == -1)
    segmentMatched = 0;
  TrackPosition(Event::Value, kind, pos, u"");
}

void LJSON_ANTLR_JSONPointerImpl::OnString(const char16_t*, const LJSONParsePosition* pos) {
  OnScalar(kJSONValueString, pos);
}

void LJSON_ANTLR_JSONPointerImpl::OnInteger(const char16_t*, const LJSONParsePosition* pos) {
  OnScalar(kJSONValueInteger, pos);
}

void LJSON_ANTLR_JSONPointerImpl::OnDouble(const char16_t*, const LJSONParsePosition* pos) {
  OnScalar(kJSONValueDouble, pos);
}

void LJSON_ANTLR_JSONPointerImpl::OnTrue(const LJSONParsePosition* pos) {
  OnScalar(kJSONValueBoolean, pos);
}

void LJSON_ANTLR_JSONPointerImpl::OnFalse(const LJSONParsePosition* pos) {
  OnScalar(kJSONValueBoolean, pos);
}

void LJSON_ANTLR_JSONPointerImpl::OnNull(const LJSONParsePosition* pos) {
  OnScalar(kJSONValueNull, pos);
}

void LJSON_ANTLR_JSONPointerImpl::OnParserError(bool, const char16_t*,
                                                const LJSONParsePosition* pos) {
  // Errors after the target was found do not matter to the search, so a text broken further down
  // still gives an answer.
  if (parseErrorSeen || targetFound) return;
  parseErrorSeen = 1;
  parseErrorLine = pos ? Clamp32(pos->line) : -1;
}

void LJSON_ANTLR_JSONPointerImpl::OnLexerError(const char16_t* text,
                                               const LJSONParsePosition* pos) {
  OnParserError(false, text, pos);
}

// On failure line and column keep the caller's values and length is -1. An empty text or a failed
// parse call also leaves message untouched.
bool LocateJSONPointerInText(const char16_t* pointer, std::u16string_view text, int32_t& line,
                             int32_t& column, int32_t& length, std::u16string& message) {
  length = -1;
  if (text.empty()) return false;
  LMemChunkBuffer scratch;
  LJSON_ANTLR_JSONPointerImpl sink(&scratch);
  sink.SetTargetPointer(pointer);
  if (!ParseJSONTextWithSink(text, &sink, kLenientNumbers, kWithoutLexerErrors)) return false;
  // Checked before the error, so a target found behind a syntax error still counts as located.
  if (sink.IsTargetLocated()) {
    line = sink.foundLine;
    column = sink.foundColumn;
    length = sink.foundLength;
    return true;
  }
  int32_t errorLine = -1;
  if (sink.GetFirstParserError(errorLine)) {
    message = FormatText(u"JSON parsing error at line %d", errorLine);
  } else if (!sink.currentSegment.empty()) {
    message = u"Unable to locate \"" + sink.currentSegment + u"\"";
  } else if (!sink.remainingPointer.empty()) {
    message = u"Unable to resolve remaining pointer \"" + sink.remainingPointer + u"\"";
  }
  return false;
}
