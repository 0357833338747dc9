/*
 * Finds the single stretch in which two UTF-8 texts differ, then replaces only that stretch in the
 * editing component. The comparison works on bytes alone, and the component is changed only once a
 * difference is known.
 */
#include "editor/document/TextReplacement.h"

#include <algorithm>
#include <cstdint>

#include "editor/document/LEditingComponent.h"

namespace {

bool IsContinuationByte(std::string_view text, size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

}  // namespace

LTextChange FindTextChange(std::string_view old, std::string_view utf8) {
  const size_t shorter = std::min(old.size(), utf8.size());
  size_t start = 0;
  while (start < shorter && old[start] == utf8[start]) ++start;
  if (start == old.size() && start == utf8.size()) return {start, start, start};
  while (start > 0 && (IsContinuationByte(old, start) || IsContinuationByte(utf8, start))) --start;
  size_t tail = 0;
  // The limit keeps the shared tail from overlapping the shared start: for "aa" against "aaa"
  // start is 2, so tail stays 0 and the result is 2, 2, 3.
  while (tail < shorter - start && old[old.size() - 1 - tail] == utf8[utf8.size() - 1 - tail])
    ++tail;
  while (tail > 0 && (IsContinuationByte(old, old.size() - tail) ||
                      IsContinuationByte(utf8, utf8.size() - tail)))
    --tail;
  return {start, old.size() - tail, utf8.size() - tail};
}

void ReplaceChangedText(LEditingComponent& component, std::string_view utf8) {
  const LTextChange change = FindTextChange(component.Text(), utf8);
  if (change.IsEmpty()) return;
  const bool readOnly = component.IsReadOnly();
  // The lock is lifted only around the replacement, and the state found before is put back.
  if (readOnly) component.SetReadOnly(false);
  component.BeginUndoAction();
  component.SetSelection(static_cast<std::int64_t>(change.start),
                         static_cast<std::int64_t>(change.oldEnd));
  component.ReplaceSelection(utf8.substr(change.start, change.newEnd - change.start));
  component.EndUndoAction();
  if (readOnly) component.SetReadOnly(true);
}
