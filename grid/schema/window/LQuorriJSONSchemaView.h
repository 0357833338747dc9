#pragma once
// The JSON Schema view of a document (view kind 3): the document's JSON
// text shown read-only as a schema diagram. The window-free model builds the
// boxes and answers the diagram; this view adds the window, the clipboard,
// the context menu, the status bar and the document's pointer and panes.

#include <wx/weakref.h>

#include <memory>
#include <string>

#include "editor/document/LQuorriNeutralView.h"
#include "grid/schema/LJSONSchemaDiagramModel.h"
#include "grid/schema/window/LJSONSchemaGridView.h"

class LQuorriJSONSchemaView : public LQuorriNeutralView, private LSchemaDiagramEvents {
public:
  static constexpr int kWindowId = 304;

  LQuorriJSONSchemaView(LQuorriDocument& document, const LColorScheme& colors);
  ~LQuorriJSONSchemaView() override;

  bool Create(LQuorriEditorParentWnd* editorWindow, wxWindow* parent, const wxRect& rectangle,
              LAppOptions& settings) override;
  wxWindow* GetWindow() const override;
  void Show(bool setFocus) override;
  void Hide() override;
  void Reset() override;
  void SetFocus() override;
  void ApplyFont(const LFontSetting& font) override;
  bool SetText(std::u16string_view text, bool emptyUndo, bool setSavePoint,
               bool updateAssociation) override;
  void GetText(std::u16string& text) override;
  void GetTextBuffer(LMemChunkBuffer& buffer, int& encoding) override;
  void ExpandAllFolds() override { model_.SetAllExpanded(true); }
  void FoldAtCaret(int /*scope*/) override { model_.SetAllExpanded(false); }
  void ZoomIn() override;
  void ZoomOut() override;
  bool HasSelection(bool forCut) const override;
  bool CanPaste() const override { return HasSelection(false); }
  void Copy() override;
  void Paste() override;
  bool ExecuteEditCommand(int id) override;
  bool UpdateEditCommandUI(wxUpdateUIEvent& item) override;
  bool ExecuteViewCommand(int id) override;
  bool UpdateViewCommandUI(wxUpdateUIEvent& item) override;
  void SetSavePoint() override;
  void Close() override { Reset(); }
  bool GetJSONPointerAtCaret(std::u16string& pointer,
                             std::unique_ptr<LValidateResults>& errors) override;
  std::unique_ptr<LViewLocation> SaveCaretLocation() override;
  void RestoreCaretLocation(const LViewLocation* location) override;

  bool SelectBoxByPath(std::u16string_view pointer) { return model_.SelectBoxByPath(pointer); }
  LJSONSchemaDiagramModel& Model() { return model_; }
  LJSONSchemaGridView* Diagram() const { return diagram_; }
  // The HTML documentation of the schema the diagram shows, opened as a new
  // document "<name>.html"; messages tell why when it cannot be made.
  void GenerateHTMLDocumentation();

private:
  void OnDiagramSelectionChanged(const std::u16string& pointer, bool havePointer) override;
  void OnDiagramContextMenu(int screenX, int screenY) override;
  void OnDiagramFocus() override;
  void OnDiagramModifiedChanged(bool backToClean, bool modified) override;
  bool HasDiagramFocus() const;

  LQuorriEditorParentWnd* editorWindow_ = nullptr;
  LJSONSchemaDiagramModel model_;
  wxFont font_;
  // The window belongs to the views parent and may go first.
  wxWeakRef<LJSONSchemaGridView> diagram_;
};
