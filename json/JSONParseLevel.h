#pragma once
// The open objects and arrays of a parse position, and the small functions
// that escape, quote and split JSON Pointer text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LMemChunkBuffer.h"

// One open container on a sink's level stack.
struct LJSONParseLevel {
  // The member name the container stands under; "array_element" for an array
  // without one; an object directly inside an array carries the array's name.
  std::u16string name;
  uint8_t hasName = 0;
  uint8_t isArray = 0;
  uint8_t holdsObject = 0;      // used by the pretty printer
  uint8_t holdsLongString = 0;  // used by the pretty printer
  // Index of the current item of an array: -1 before the first, counted up by
  // the sinks as items begin.
  int32_t itemIndex = -1;
  // The level's own text (chunk size 512 bytes), used by the pretty printer.
  LMemChunkBuffer buffer;
  // Member names seen so far in this object (duplicate-name check).
  std::vector<std::u16string> memberNames;

  LJSONParseLevel();
  LJSONParseLevel(const LJSONParseLevel& other);
  LJSONParseLevel(LJSONParseLevel&& other) noexcept;
  LJSONParseLevel& operator=(const LJSONParseLevel& other);
  LJSONParseLevel& operator=(LJSONParseLevel&& other) noexcept;
  ~LJSONParseLevel() = default;
};

// Path styles of the path builder (LJSON_ANTLR_ImplBase::pathStyle).
enum : uint8_t {
  kJSONPathStylePointer = 0,  // JSON Pointer: /a/0/b, tokens escaped by EscapeJSONPointerToken
  kJSONPathStyleDotted = 1,   // dotted: .a[0].b, names quoted by QuoteJSONPathMemberName
};

// Every "~" becomes "~0", then every "/" becomes "~1".
std::u16string EscapeJSONPointerToken(std::u16string_view text);
// The same, appended to `out`.
void AppendEscapedJSONPointerToken(std::u16string& out, std::u16string_view text);

// The text between "['" and "']" when it holds one of . [ @ : , or a blank;
// otherwise unchanged.
std::u16string QuoteJSONPathMemberName(std::u16string_view text);

// The one decoder of pointer tokens: "~0" -> "~" and "~1" -> "/"; false when
// a "~" is followed by anything else or ends the token.
bool DecodeJSONPointerToken(std::u16string_view token, std::u16string& text);
// The one array-index rule: "0", or a digit 1-9 followed by digits, within
// the unsigned 64-bit range. "01", "00", "+1", "-0" and "" are no indexes.
bool ParseJSONPointerArrayIndex(std::u16string_view token, uint64_t& index);

// Takes the next segment off a JSON Pointer text (`remaining` loses it):
//  - "#" at the front gives the segment "#" (index unchanged);
//  - "/" at the front gives the text up to the next "/" (kept in `remaining`);
//    `index` is the array index the segment is (up to INT32_MAX), else -1;
//    other segments are decoded (DecodeJSONPointerToken);
//  - anything else, and a segment with a bad escape, empties `remaining` and
//    gives nothing.
// Returns false when no segment was taken.
bool PopJSONPointerSegment(std::u16string& remaining, std::u16string& segment, int& index);

// The variant used for pointers with or without a leading "/": the segment is
// the text before the first "/" and `remaining` the text after it; without a
// "/" the segment is all of `remaining` and `exhausted` is set. "#" at the
// front is a segment of its own. So "/a/b" gives "", "a", "b". Index and
// decoding as above; a segment with a bad escape is left as written.
void PopJSONPointerSegmentUnescaped(std::u16string& remaining, std::u16string& segment, int& index,
                                    bool& exhausted);
