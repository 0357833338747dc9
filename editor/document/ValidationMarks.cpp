#include "editor/document/ValidationMarks.h"

#include "editor/document/LEditingComponent.h"
#include "foundation/StringConvert.h"
#include "json/JSONPointerImpl.h"
#include "jsonschema/validator/JSONValidatorResults.h"

namespace {

// Bytes of the first `characters` characters of a UTF-8 text (the parsers
// count characters where the component counts bytes).
std::int64_t BytesOfCharacters(std::string_view utf8, std::int64_t characters) {
  std::size_t at = 0;
  for (std::int64_t seen = 0; at < utf8.size(); ++at) {
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) continue;
    if (seen == characters) break;
    ++seen;
  }
  return static_cast<std::int64_t>(at);
}

// Marks one finding; the sink takes a copy of it. `text` is the component's
// text, taken at the first finding that is looked up by pointer.
void MarkFinding(const LValidateResult& finding, std::u16string& text, bool isJSON,
                 const LEditingComponent& component, LValidationMarkSink& sink) {
  std::uint32_t line = finding.line;
  std::uint32_t column = finding.column;
  std::int32_t length = finding.length;
  if (const auto* syntax = dynamic_cast<const LJSONValidatorResult*>(&finding))
    if (syntax->lastColumn >= static_cast<std::int32_t>(column))
      length = syntax->lastColumn - static_cast<std::int32_t>(column) + 1;
  const bool hasPointer =
      !finding.jsonpointerInstance.empty() || !finding.jsonpointerSchema.empty();
  // A finding that came with its place (the validator's tree node) is
  // marked there; the others are looked up by pointer.
  if (isJSON && hasPointer && (line == 0 || length <= 0)) {
    std::int32_t foundLine = 0, foundColumn = 0, foundLength = 0;
    std::u16string message;
    if (text.empty()) text = Utf8ToUtf16(component.Text());
    if (LocateJSONPointerInText(finding.jsonpointerInstance.c_str(), text, foundLine, foundColumn,
                                foundLength, message) &&
        foundLine > 0) {
      line = static_cast<std::uint32_t>(foundLine);
      column = static_cast<std::uint32_t>(std::max(foundColumn, 0));
      length = foundLength;
    }
  }
  std::int64_t start = 0, end = 0;
  if (FindingByteRange(component, line, column, length, start, end))
    sink.Mark(start, end, finding.Clone());
}

}  // namespace

bool FindingByteRange(const LEditingComponent& component, std::uint32_t line, std::uint32_t column,
                      std::int32_t length, std::int64_t& start, std::int64_t& end) {
  if (line == 0 || static_cast<std::int64_t>(line) > component.LineCount()) return false;
  const std::int64_t lineStart = component.PositionFromLine(line - 1);
  const std::int64_t lineEnd = component.LineEndPosition(line - 1);
  if (lineStart < 0 || lineEnd < lineStart) return false;
  const std::string_view rest = component.Text().substr(static_cast<std::size_t>(lineStart));
  start = lineStart + (column > 0 ? BytesOfCharacters(rest, column - 1) : 0);
  if (length > 0) {
    end = start +
          BytesOfCharacters(rest.substr(static_cast<std::size_t>(start - lineStart)), length) - 1;
  } else {
    end = lineEnd;
  }
  if (end < start) end = start;
  return true;
}

void MarkValidationFindings(const LValidateResults& results, std::uint32_t& cursor,
                            std::u16string& text, bool isJSON, const LEditingComponent& component,
                            LValidationMarkSink& sink,
                            const std::function<std::uint32_t()>& milliseconds) {
  if (cursor == kFindingsMarked) return;
  if (cursor == 0) {
    sink.ClearMarks();
    std::u16string().swap(text);
  }
  // A set that is done no longer needs the text.
  const auto done = [&] {
    cursor = kFindingsMarked;
    std::u16string().swap(text);
  };
  if (results.GetCount() == 0) {
    done();
    return;
  }
  for (int marked = 0; marked < 2; ++marked) {
    if (cursor >= results.GetCount()) break;
    const std::uint32_t taken = milliseconds();
    const LValidateResultRef finding = results.GetAt(cursor);
    if (finding) MarkFinding(*finding, text, isJSON, component, sink);
    if (milliseconds() - taken > kSlowFindingMarkMs) {
      done();
      return;
    }
    ++cursor;
  }
  if (cursor >= results.GetCount()) done();
}
