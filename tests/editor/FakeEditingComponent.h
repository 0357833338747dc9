/*
 * Keeps the whole text as one string and works out the lines from it on each query. Edits build
 * the next text and hand it to Change, which records the undo step, and then Replace swaps the
 * text, trims the selection and runs the callbacks; Undo and Redo go straight to Replace. Being
 * modified is a comparison with the saved text, not a flag.
 */
#pragma once
// An editing component in memory: a UTF-8 text with lines at LF, a
// selection, an undo history of whole texts and a save point. It reports
// changes and the save point the way the real component's notifications do.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/document/LEditingComponent.h"

class FakeEditingComponent : public LEditingComponent {
public:
  // Called once the text and selection are updated, even when an edit leaves the text the same.
  std::function<void()> onChanged;
  // true: the save point was reached; false: it was left.
  std::function<void(bool)> onSavePoint;

  std::string_view Text() const override { return text_; }
  std::int64_t Length() const override { return static_cast<std::int64_t>(text_.size()); }
  char CharAt(std::int64_t position) const override {
    return position >= 0 && position < Length() ? text_[static_cast<std::size_t>(position)] : '\0';
  }

  void ClearAll() override { Change(std::string()); }
  void AppendText(std::string_view utf8) override { Change(text_ + std::string(utf8)); }
  void InsertText(std::int64_t position, std::string_view utf8) override {
    // A negative position stands for the selection's end; one past the text is cut to its length
    // below.
    if (position < 0) position = selectionEnd_;
    std::string next = text_;
    next.insert(static_cast<std::size_t>(std::min(position, Length())), utf8);
    Change(std::move(next));
  }
  void ReplaceSelection(std::string_view utf8) override {
    std::string next = text_;
    const auto start = static_cast<std::size_t>(std::min(selectionStart_, selectionEnd_));
    const auto end = static_cast<std::size_t>(std::max(selectionStart_, selectionEnd_));
    next.replace(start, end - start, utf8);
    // Set before Change so that the callbacks already see the final caret. With 2 to 5 selected
    // and one byte inserted, it lands at 3.
    selectionStart_ = selectionEnd_ = static_cast<std::int64_t>(start + utf8.size());
    Change(std::move(next));
  }
  // Typing: the text at the caret, as one undo step.
  void Type(std::string_view utf8) { ReplaceSelection(utf8); }

  std::int64_t SelectionStart() const override { return selectionStart_; }
  std::int64_t SelectionEnd() const override { return selectionEnd_; }
  void SetSelection(std::int64_t start, std::int64_t end) override {
    selectionStart_ = std::clamp<std::int64_t>(start, 0, Length());
    selectionEnd_ = std::clamp<std::int64_t>(end, 0, Length());
  }

  std::int64_t LineCount() const override { return static_cast<std::int64_t>(Starts().size()); }
  std::int64_t LineFromPosition(std::int64_t position) const override {
    auto starts = Starts();
    auto it = std::upper_bound(starts.begin(), starts.end(), position);
    return static_cast<std::int64_t>(it - starts.begin()) - 1;
  }
  std::int64_t PositionFromLine(std::int64_t line) const override {
    auto starts = Starts();
    return line >= 0 && line < static_cast<std::int64_t>(starts.size())
               ? starts[static_cast<std::size_t>(line)]
               : -1;
  }
  std::int64_t LineEndPosition(std::int64_t line) const override {
    auto starts = Starts();
    // The byte before the next line's start is the LF, so a CR in front of it counts as line text
    // here.
    if (line + 1 < static_cast<std::int64_t>(starts.size()))
      return starts[static_cast<std::size_t>(line + 1)] - 1;
    return Length();
  }
  std::int64_t Column(std::int64_t position) const override {
    return position - PositionFromLine(LineFromPosition(position));
  }

  bool IsReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
  void BeginUndoAction() override { ++undoGroup_; }
  void EndUndoAction() override {
    // Groups nest: only the outermost end lets the next change open a new undo step.
    if (--undoGroup_ == 0) inGroupStep_ = false;
  }
  // Like the real component, an emptied history is at its save point.
  void EmptyUndoBuffer() override {
    undo_.clear();
    redo_.clear();
    savedText_ = text_;
  }
  bool CanUndo() const override { return !undo_.empty(); }
  bool CanRedo() const override { return !redo_.empty(); }
  void Undo() override {
    if (undo_.empty()) return;
    redo_.push_back(text_);
    // Copied out first, as pop_back destroys the entry. Change is avoided here because it would
    // clear the redo text just added.
    std::string previous = undo_.back();
    undo_.pop_back();
    Replace(std::move(previous));
  }
  void Redo() override {
    if (redo_.empty()) return;
    undo_.push_back(text_);
    std::string next = redo_.back();
    redo_.pop_back();
    Replace(std::move(next));
  }
  // Reports the save point even when the text already was at it, as the real one does.
  void SetSavePoint() override {
    savedText_ = text_;
    if (onSavePoint) onSavePoint(true);
  }
  bool IsModified() const override { return savedText_ != text_; }

  void SetIndicatorCurrent(int indicator) override { indicator_ = indicator; }
  void IndicatorFillRange(std::int64_t start, std::int64_t length) override {
    filled.push_back({indicator_, start, length});
  }
  void IndicatorClearRange(std::int64_t, std::int64_t) override {
    // The range is ignored: all fills of the current indicator go.
    std::erase_if(filled, [&](const Fill& f) { return f.indicator == indicator_; });
  }

  int WrapMode() const override { return wrapMode_; }
  void SetWrapMode(int mode) override { wrapMode_ = mode; }

  struct Fill {
    int indicator;
    std::int64_t start;
    std::int64_t length;
  };
  std::vector<Fill> filled;

private:
  // Start 0 is present even for an empty text, so there is at least one line; a final LF adds an
  // empty last line.
  std::vector<std::int64_t> Starts() const {
    std::vector<std::int64_t> starts{0};
    for (std::size_t i = 0; i < text_.size(); ++i)
      if (text_[i] == '\n') starts.push_back(static_cast<std::int64_t>(i + 1));
    return starts;
  }
  void Change(std::string next) {
    // Inside a group only the first change stores the old text, so two inserts between begin and
    // end add one entry and one Undo takes back both.
    if (undoGroup_ == 0 || !inGroupStep_) undo_.push_back(text_);
    if (undoGroup_ > 0) inGroupStep_ = true;
    redo_.clear();
    Replace(std::move(next));
  }
  void Replace(std::string next) {
    // Must be read before the text is swapped, as the save point is reported only when the state
    // flips: undoing back to the saved text reports true.
    const bool wasModified = IsModified();
    text_ = std::move(next);
    selectionStart_ = std::min(selectionStart_, Length());
    selectionEnd_ = std::min(selectionEnd_, Length());
    if (onChanged) onChanged();
    if (onSavePoint && wasModified != IsModified()) onSavePoint(!IsModified());
  }

  std::string text_;
  std::string savedText_;
  std::int64_t selectionStart_ = 0;
  std::int64_t selectionEnd_ = 0;
  bool readOnly_ = false;
  int undoGroup_ = 0;
  bool inGroupStep_ = false;
  std::vector<std::string> undo_;
  std::vector<std::string> redo_;
  int indicator_ = 0;
  int wrapMode_ = 1;
};
