#pragma once
// The marks that findings of a background validation leave in the text: a
// result set is marked a few findings per idle pass, so that a long list
// never holds up typing, and a finding whose place takes too long to find
// ends the marking of its set. Window-free: positions come from the editing
// component, the marks go to a sink (the text view in the program).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/LValidateResult.h"
#include "foundation/LValidateResults.h"

class LEditingComponent;

// A finding that takes longer than this to mark ends the marking of its set.
inline constexpr std::uint32_t kSlowFindingMarkMs = 400;
// The cursor of a result set that is marked completely.
inline constexpr std::uint32_t kFindingsMarked = 0xFFFFFFFFu;

class LValidationMarkSink {
public:
  virtual ~LValidationMarkSink() = default;
  virtual void ClearMarks() = 0;
  // [start, end] in bytes of the component's text; the sink owns the finding.
  virtual void Mark(std::int64_t start, std::int64_t end,
                    std::unique_ptr<LValidateResult> finding) = 0;
};

// The byte range of a finding at 1-based `line` and `column` (characters;
// 0: the line's start) over `length` characters (0 or less: to the line's
// end). False when the line is not in the text.
bool FindingByteRange(const LEditingComponent& component, std::uint32_t line, std::uint32_t column,
                      std::int32_t length, std::int64_t& start, std::int64_t& end);

// One idle pass over `results`. `cursor` is the next finding (0: the set is
// new) and `text` the text the set is marked in; both are kept by the
// document between passes. At cursor 0 the marks are cleared; then at most
// two findings are marked. JSON findings without a place are placed by their
// instance pointer in the component's text, taken at the first of them.
// Sets `cursor` to kFindingsMarked when the set is done and lets the text go
// (the set itself, which may be shared, stays as it is). `milliseconds` is a
// steady clock.
void MarkValidationFindings(const LValidateResults& results, std::uint32_t& cursor,
                            std::u16string& text, bool isJSON, const LEditingComponent& component,
                            LValidationMarkSink& sink,
                            const std::function<std::uint32_t()>& milliseconds);
