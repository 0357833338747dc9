/*
 * Answers position queries on the marked references, for hover text and for clicks, and finds the
 * limits of the string token at or after a position on its line.
 */
#include "editor/document/JSONReferenceHover.h"

#include "editor/document/StyledTextReader.h"

std::u16string BuildReferenceHoverText(const std::vector<LDocumentSchemaAnalysisFinding>& findings,
                                       std::int64_t position) {
  for (const LDocumentSchemaAnalysisFinding& finding : findings) {
    // A finding whose firstMarked is below 1 is passed over, whatever the position.
    if (finding.firstMarked < 1 || position < finding.firstMarked || position > finding.lastMarked)
      continue;
    if (finding.targetPointer.empty() && finding.targetSchemaPath.empty())
      return u"Unable to resolve target location of reference.";
    return u"CTRL + Left-click to follow reference\n\nPointer: " + finding.targetPointer +
           u"\nSchema path: " +
           (finding.targetSchemaPath.empty() ? u"n/a" : finding.targetSchemaPath);
  }
  return u"References are currently resolved...";
}

const LDocumentSchemaAnalysisFinding* FindReferenceAtClick(
    const std::vector<LDocumentSchemaAnalysisFinding>& findings, std::int64_t position) {
  const LDocumentSchemaAnalysisFinding* found = nullptr;
  // The loop runs on after a hit, so of overlapping ranges the last wins. A range of 10 to 14
  // takes clicks at 10 to 13.
  for (const LDocumentSchemaAnalysisFinding& finding : findings)
    if (finding.firstMarked <= position && position < finding.lastMarked) found = &finding;
  return found;
}

bool FindStringTokenBounds(const LStyledTextReader& text, std::int64_t position,
                           std::int64_t& first, std::int64_t& last) {
  constexpr int kString = 4;
  first = last = 0;
  if (position < 0) return false;
  const std::int64_t lineEnd = text.LineEndPosition(text.LineFromPosition(position));
  if (position >= lineEnd) return false;
  std::int64_t p = position;
  while (text.StyleAt(p) != kString) {
    if (++p >= lineEnd) return false;
  }
  while (p > 0 && text.StyleAt(p - 1) == kString) --p;
  first = p;
  if (first + 1 >= lineEnd) return false;
  // Stops one short of the line end: with lineEnd 20 and a string filling 12 to 19, last is 19,
  // still inside the string.
  std::int64_t q = first + 1;
  while (text.StyleAt(q) == kString && q + 1 < lineEnd) ++q;
  last = q;
  return true;
}
