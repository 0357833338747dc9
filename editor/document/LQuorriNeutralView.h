/*
 * Implements the view interface as a template over a base class, so that a caller can drive the
 * object like any other view without asking first what it supports. Queries answer false, 0, -1 or
 * null and commands do nothing. Apart from the status text, out-arguments are left as they came,
 * so a caller must give them a value before the call. Create reports success while SetText reports
 * failure, and it is the latter that tells a caller the view cannot show the document.
 */
#pragma once
// A view that gives the neutral answer to every operation and cannot take a
// text. The views that are not built yet (large file, grid, JSON Schema) are
// this view, so that a document asked to show one stays in, or falls back
// to, its text view; a view derives from it (over the interface it
// implements) and overrides what it does.

#include <memory>

#include "editor/document/LQuorriView.h"
#include "foundation/LValidateResults.h"

// Base must declare the functions overridden here with these signatures, or `override` stops the
// build. Its constructors are inherited, so a view is made with Base's own arguments. What Base
// leaves pure and this class does not override stays pure: over LQuorriTextViewBase, a derived
// class must still supply SetupLexer, DetectSyntax and EditingComponent.
template <class Base>
class LQuorriNeutralViewOf : public Base {
public:
  using Base::Base;

  wxWindow* GetWindow() const override { return nullptr; }
  void Show(bool) override {}
  void Hide() override {}
  void Reset() override {}
  bool IsEditable() const override { return false; }
  void CommitPendingEdit() override {}
  void SetFocus() override {}
  void ApplyFont(const LFontSetting&) override {}
  void ApplyColors(const LColorScheme&, int) override {}
  bool SetText(std::u16string_view, bool, bool, bool) override { return false; }
  void GetText(std::u16string&) override {}
  // Leaves `encoding` alone too, so its value afterwards is the one the caller put there.
  void GetTextBuffer(LMemChunkBuffer&, int&) override {}
  void GetCaret(int&, int&, int&) override {}
  // Emptied, unlike the other out-arguments: the caller reads the returned reference and would
  // otherwise get whatever the string held before.
  std::u16string& GetStatusText(std::u16string& text) override {
    text.clear();
    return text;
  }
  void ExpandAllFolds() override {}
  void FoldAtCaret(int) override {}
  void ZoomIn() override {}
  void ZoomOut() override {}
  bool IsWordWrapOn() const override { return false; }
  void ToggleWordWrap() override {}
  bool AreLineNumbersShown() const override { return false; }
  void ToggleLineNumbers() override {}
  bool AreIndentGuidesShown() const override { return false; }
  void ToggleIndentGuides() override {}
  bool IsWhitespaceShown() const override { return false; }
  void ToggleWhitespace() override {}
  bool AreLineEndsShown() const override { return false; }
  void ToggleLineEnds() override {}
  bool AreAnnotationsShown() const override { return false; }
  void ToggleAnnotations() override {}
  bool GoToPosition(int, int, int, unsigned) override { return false; }
  void SetSelection(int, int) override {}
  int GetSelectionStart() const override { return 0; }
  int GetSelectionEnd() const override { return 0; }
  void GoToDocumentStart() override {}
  // -1 and not 0, because 0 is a valid byte position.
  int GoToMatchingBrace() override { return -1; }
  int GetSelectionLength() const override { return 0; }
  void GetSelectedText(std::u16string&) override {}
  void InsertText(std::u16string_view, int) override {}
  void BeginUndoAction() override {}
  void EndUndoAction() override {}
  bool CanUndo() const override { return false; }
  bool CanRedo() const override { return false; }
  bool HasSelection(bool) const override { return false; }
  bool CanPaste() const override { return false; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void SelectAll() override {}
  // `stopped` is not written, so false here does not tell whether a search ended early.
  bool Find(std::u16string_view, bool, bool, bool, bool, bool&) override { return false; }
  bool Replace(std::u16string_view, std::u16string_view, bool, bool, bool, bool&) override {
    return false;
  }
  void OnIdle() override {}
  bool ExecuteEditCommand(int) override { return false; }
  bool UpdateEditCommandUI(wxUpdateUIEvent&) override { return false; }
  bool ExecuteViewCommand(int) override { return false; }
  bool UpdateViewCommandUI(wxUpdateUIEvent&) override { return false; }
  void SetSavePoint() override {}
  void Close() override {}

  // Has no window to create.
  bool Create(LQuorriEditorParentWnd*, wxWindow*, const wxRect&, LAppOptions&) override {
    // True although GetWindow stays null: success here does not promise a window.
    return true;
  }
  bool GetAttributeAtCaret(std::u16string&, std::u16string&, int&, int&) override { return false; }
  bool SelectByXPath(bool, std::u16string_view) override { return false; }
  bool GetXPathAtCaret(std::u16string&, bool, std::unique_ptr<LValidateResults>&) override {
    return false;
  }
  bool SelectTagAt(int, int) override { return false; }
  bool GetJSONPointerAtCaret(std::u16string&, std::unique_ptr<LValidateResults>&) override {
    return false;
  }
  bool GetJSONPathAtCaret(std::u16string&, std::unique_ptr<LValidateResults>&) override {
    return false;
  }
  std::unique_ptr<LValidateResults> CheckWellFormed() override { return nullptr; }
  std::unique_ptr<LValidateResults> ValidateWithSchema(LXMLCatalog*, std::u16string_view) override {
    return nullptr;
  }
  // With null here and GetText doing nothing, the inherited GetTextAndCaretLocation returns null
  // and leaves its text unchanged.
  std::unique_ptr<LViewLocation> SaveCaretLocation() override { return nullptr; }
  void RestoreCaretLocation(const LViewLocation*) override {}
  void MarkContextDirty() override {}
  void ShowCompletion() override {}
};

using LQuorriNeutralView = LQuorriNeutralViewOf<LQuorriView>;
