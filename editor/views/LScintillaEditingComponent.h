/*
 * Binds the document's editing interface to one component through a function and pointer pair.
 * Attach stores the pair, and the overrides reach the component through Send, which checks the
 * pair on each call. A document can therefore use the object before a component is attached.
 */
#pragma once
// The editing-component interface of the documents over the real component:
// every operation is one or two of the component's messages, sent through
// its direct-call function. Without a function every operation does nothing
// and answers 0, false or an empty text.

#include <cstdint>

#include "editor/document/LEditingComponent.h"
#include "editor/views/EditorStyles.h"

class LScintillaEditingComponent : public LEditingComponent {
public:
  // Both values must come from the same component, since the pointer tells the function which one
  // to act on. They are only borrowed: nothing here frees them. Scintilla expects direct calls on
  // the thread that owns the component.
  void Attach(LSciDirectFunction function, std::intptr_t pointer) {
    function_ = function;
    pointer_ = pointer;
  }
  bool IsAttached() const { return function_ != nullptr && pointer_ != 0; }
  LSciDirectFunction Function() const { return function_; }
  std::intptr_t Pointer() const { return pointer_; }
  // A result of 0 may mean either no component or a real answer of 0; callers that need to tell
  // them apart ask IsAttached first.
  std::intptr_t Send(unsigned int message, std::uintptr_t w = 0, std::intptr_t l = 0) const {
    return IsAttached() ? function_(pointer_, message, w, l) : 0;
  }

  std::string_view Text() const override;
  std::int64_t Length() const override;
  char CharAt(std::int64_t position) const override;
  void ClearAll() override;
  void AppendText(std::string_view utf8) override;
  void InsertText(std::int64_t position, std::string_view utf8) override;
  void ReplaceSelection(std::string_view utf8) override;
  std::int64_t SelectionStart() const override;
  std::int64_t SelectionEnd() const override;
  void SetSelection(std::int64_t start, std::int64_t end) override;
  std::int64_t LineCount() const override;
  std::int64_t LineFromPosition(std::int64_t position) const override;
  std::int64_t PositionFromLine(std::int64_t line) const override;
  std::int64_t LineEndPosition(std::int64_t line) const override;
  std::int64_t Column(std::int64_t position) const override;
  bool IsReadOnly() const override;
  void SetReadOnly(bool readOnly) override;
  void BeginUndoAction() override;
  void EndUndoAction() override;
  void EmptyUndoBuffer() override;
  bool CanUndo() const override;
  bool CanRedo() const override;
  void Undo() override;
  void Redo() override;
  void SetSavePoint() override;
  bool IsModified() const override;
  // The chosen indicator stays current in the component, and both range calls below act on it, so
  // set it before them.
  void SetIndicatorCurrent(int indicator) override;
  void IndicatorFillRange(std::int64_t start, std::int64_t length) override;
  void IndicatorClearRange(std::int64_t start, std::int64_t length) override;
  int WrapMode() const override;
  void SetWrapMode(int mode) override;

private:
  // Either one left at its zero value counts as not attached.
  LSciDirectFunction function_ = nullptr;
  std::intptr_t pointer_ = 0;
};
