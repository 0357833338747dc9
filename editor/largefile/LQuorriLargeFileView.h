#pragma once
// The large-file view of a document (view kind 1): the view interface over
// one large-file window, so that the document, the editor window and the
// commands treat a file too large for the text view like any other view.
// Most operations go to the window's editing component; those that need the
// whole text (JSON Pointer, the XML checks) read the file from disk.

#include <wx/weakref.h>

#include <memory>

#include "editor/document/LQuorriNeutralView.h"
#include "editor/largefile/LQuorriLineBasedParentWnd.h"

class LQuorriLargeFileView : public LQuorriNeutralView {
public:
  // The largest file the JSON Pointer operations read whole.
  static constexpr std::uint32_t kWholeFileLimitBytes = 1000000000;

  LQuorriLargeFileView(LQuorriDocument& document, const LColorScheme& colors);
  ~LQuorriLargeFileView() override;

  bool Create(LQuorriEditorParentWnd* editorWindow, wxWindow* parent, const wxRect& rectangle,
              LAppOptions& settings) override;
  wxWindow* GetWindow() const override;
  void Show(bool setFocus) override;
  void Hide() override;
  bool IsEditable() const override;
  void SetFocus() override;
  void ApplyFont(const LFontSetting& font) override;
  void ApplyColors(const LColorScheme& colors, int userInterfaceMode) override;
  bool SetText(std::u16string_view text, bool emptyUndo, bool setSavePoint,
               bool updateAssociation) override;
  std::u16string& GetStatusText(std::u16string& text) override;
  void ZoomIn() override;
  void ZoomOut() override;
  bool AreLineNumbersShown() const override { return true; }
  bool IsWhitespaceShown() const override { return whitespaceShown_; }
  void ToggleWhitespace() override;
  bool AreLineEndsShown() const override { return lineEndsShown_; }
  void ToggleLineEnds() override;
  bool GoToPosition(int line, int column, int length, unsigned markerFlags) override;
  int GetSelectionStart() const override;
  int GetSelectionEnd() const override;
  void GoToDocumentStart() override;
  int GoToMatchingBrace() override;
  int GetSelectionLength() const override;
  void GetSelectedText(std::u16string& text) override;
  bool CanUndo() const override;
  bool CanRedo() const override;
  bool HasSelection(bool forCut) const override;
  bool CanPaste() const override;
  void Undo() override;
  void Redo() override;
  void Cut() override;
  void Copy() override;
  void Paste() override;
  void SelectAll() override;
  bool Find(std::u16string_view text, bool matchCase, bool wholeWord, bool fromSelectionEnd,
            bool regularExpression, bool& stopped) override;
  bool Replace(std::u16string_view findText, std::u16string_view replaceText, bool matchCase,
               bool wholeWord, bool regularExpression, bool& found) override;
  bool ExecuteEditCommand(int id) override;
  bool UpdateEditCommandUI(wxUpdateUIEvent& item) override;
  void Close() override;
  bool GetJSONPointerAtCaret(std::u16string& pointer,
                             std::unique_ptr<LValidateResults>& errors) override;
  std::unique_ptr<LValidateResults> CheckWellFormed() override;
  std::unique_ptr<LValidateResults> ValidateWithSchema(LXMLCatalog* catalog,
                                                       std::u16string_view schemaPath) override;

  // Selects where the pointer points in the file; false outside edit mode
  // is never refused, in edit mode the caller refuses first.
  bool GoToJSONPointer(std::u16string_view pointer);
  bool SelectJSONPointer(std::u16string_view pointer) override { return GoToJSONPointer(pointer); }
  LQuorriLineBasedParentWnd* Window() const { return window_; }

private:
  std::intptr_t Call(unsigned int message, std::uintptr_t w = 0, std::intptr_t l = 0) const;
  bool Editing() const { return window_ && window_->IsEditing(); }
  bool HasFocus() const;
  bool ReadWholeFile(std::u16string& text) const;
  void Tell(std::u16string_view text, bool information) const;

  wxWeakRef<LQuorriLineBasedParentWnd> window_;
  bool lineEndsShown_ = false;
  bool whitespaceShown_ = false;
};
