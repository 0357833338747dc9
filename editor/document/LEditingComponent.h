#pragma once
// The editing component as the document, its snapshot and jobs and the text
// view's own rules see it: a UTF-8 text with lines, a selection, an undo
// history with a save point, and indicators. The text view implements it over
// the styled text control; tests put an in-memory component in its place.
//
// Positions are 0-based byte offsets into the UTF-8 text, lines count from 0
// (the view interface turns them into 1-based lines and columns).

#include <cstdint>
#include <string_view>

class LEditingComponent {
public:
  virtual ~LEditingComponent() = default;

  // The whole text; valid until the next change.
  virtual std::string_view Text() const = 0;
  virtual std::int64_t Length() const = 0;
  // The byte at `position`; '\0' outside the text.
  virtual char CharAt(std::int64_t position) const = 0;

  virtual void ClearAll() = 0;
  virtual void AppendText(std::string_view utf8) = 0;
  // Inserts at `position`; -1 is the caret.
  virtual void InsertText(std::int64_t position, std::string_view utf8) = 0;
  virtual void ReplaceSelection(std::string_view utf8) = 0;

  virtual std::int64_t SelectionStart() const = 0;
  // The caret.
  virtual std::int64_t SelectionEnd() const = 0;
  virtual void SetSelection(std::int64_t start, std::int64_t end) = 0;

  // At least 1, also for an empty text.
  virtual std::int64_t LineCount() const = 0;
  virtual std::int64_t LineFromPosition(std::int64_t position) const = 0;
  // The first position of a line; -1 past the last line.
  virtual std::int64_t PositionFromLine(std::int64_t line) const = 0;
  // The position before the line's end characters.
  virtual std::int64_t LineEndPosition(std::int64_t line) const = 0;
  // The display column of a position, a tab counting to the next tab stop.
  virtual std::int64_t Column(std::int64_t position) const = 0;

  virtual bool IsReadOnly() const = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual void BeginUndoAction() = 0;
  virtual void EndUndoAction() = 0;
  virtual void EmptyUndoBuffer() = 0;
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // The current text is the saved state; the component reports reaching and
  // leaving it to its owner, which tells the document.
  virtual void SetSavePoint() = 0;
  virtual bool IsModified() const = 0;

  virtual void SetIndicatorCurrent(int indicator) = 0;
  virtual void IndicatorFillRange(std::int64_t start, std::int64_t length) = 0;
  virtual void IndicatorClearRange(std::int64_t start, std::int64_t length) = 0;

  // 0 none, 1 word.
  virtual int WrapMode() const = 0;
  virtual void SetWrapMode(int mode) = 0;
};
