#pragma once
// The grid view of a document (view kind 2): the document's JSON or XML
// text shown as boxes in a grid window. The document model behind it
// (LGridDocumentModel) decides the format, builds the boxes, writes the text
// back and answers the grid as its host; this view adds the window, the
// clipboard, the context menu and the document's modified state.

#include <wx/weakref.h>

#include <cstdint>
#include <memory>

#include "editor/document/LQuorriNeutralView.h"
#include "editor/document/XMLCaretContext.h"
#include "grid/docview/LGridDocumentModel.h"
#include "grid/window/LGridView.h"

class LColorScheme;
class wxKeyEvent;

class LQuorriGridView : public LQuorriNeutralView, private LGridDocumentEvents {
public:
  static constexpr int kWindowId = 304;

  LQuorriGridView(LQuorriDocument& document, const LColorScheme& colors);
  ~LQuorriGridView() override;

  bool Create(LQuorriEditorParentWnd* editorWindow, wxWindow* parent, const wxRect& rectangle,
              LAppOptions& settings) override;
  wxWindow* GetWindow() const override;
  void Show(bool setFocus) override;
  void Hide() override;
  void Reset() override;
  bool IsEditable() const override { return true; }
  void CommitPendingEdit() override;
  void SetFocus() override;
  void ApplyFont(const LFontSetting& font) override;
  bool SetText(std::u16string_view text, bool emptyUndo, bool setSavePoint,
               bool updateAssociation) override;
  void GetText(std::u16string& text) override;
  void GetTextBuffer(LMemChunkBuffer& buffer, int& encoding) override;
  void ExpandAllFolds() override;
  void FoldAtCaret(int scope) override;
  void GoToDocumentStart() override;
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
  bool ExecuteViewCommand(int id) override;
  bool UpdateViewCommandUI(wxUpdateUIEvent& item) override;
  void SetSavePoint() override;
  void Close() override { Reset(); }
  bool SelectByXPath(bool relativeToCaret, std::u16string_view xpath) override;
  bool GetXPathAtCaret(std::u16string& xpath, bool qualifiedNames,
                       std::unique_ptr<LValidateResults>& parseResults) override;
  bool GetJSONPointerAtCaret(std::u16string& pointer,
                             std::unique_ptr<LValidateResults>& errors) override;
  bool GetJSONPathAtCaret(std::u16string& path, std::unique_ptr<LValidateResults>& errors) override;
  std::unique_ptr<LValidateResults> CheckWellFormed() override;
  std::unique_ptr<LValidateResults> ValidateWithSchema(LXMLCatalog* catalog,
                                                       std::u16string_view schemaPath) override;
  std::unique_ptr<LViewLocation> SaveCaretLocation() override;
  void RestoreCaretLocation(const LViewLocation* location) override;
  void MarkContextDirty() override { UpdateContextPanes(); }

  bool SelectBoxByPath(std::u16string_view pointer) { return model_.SelectBoxByPath(pointer); }
  bool SelectJSONPointer(std::u16string_view pointer) override { return SelectBoxByPath(pointer); }
  LGridDocumentModel& Model() { return model_; }
  LGridView* Grid() const { return grid_; }
  // The indentation of JSON text: a tab, or the configured number of blanks.
  std::u16string GetIndentString() const;
  // The grid's commands, also from the context menu: view commands and the
  // collapse and expand commands of the selection.
  bool ExecuteGridCommand(int id);
  // Refreshes what depends on the caret box: in an XML grid the caret
  // context of its parent element with what the schema allows there.
  void UpdateContextPanes();
  // A JSON grid's suggestions box from the document's schema, for the name
  // or value being edited (empty while nothing is).
  void UpdateJSONSchemaSuggestions();
  // The open elements of an XML caret context from the box tree: from the
  // caret box (or its parent) up to the top, innermost first, each with the
  // attributes its attribute boxes hold.
  void CollectAncestorElements(LXMLCaretContext& context, bool fromParent) const;
  const LXMLCaretContext& CaretContext() const { return xmlContext_; }

private:
  void OnGridModifiedChanged(bool backToClean, bool modified) override;
  void OnGridSelectionChanged(const std::u16string& path, bool havePath) override;
  void OnGridContextMenu(int screenX, int screenY) override;
  // The insert commands' keys (Ctrl+B, Ctrl+L, Ctrl+U, with Alt to append).
  void OnGridKeyDown(wxKeyEvent& event);
  void OnGridEditProblem(const std::u16string& text) override;
  void OnGridFocus() override;
  void OnGridClipboardText(const std::u16string& text) override;
  bool OnGridPrepareSuggestions() override;
  bool HasGridFocus() const;

  LQuorriEditorParentWnd* editorWindow_ = nullptr;
  LAppOptions* settings_ = nullptr;
  LGridDocumentModel model_;
  // The schema information of the caret box's parent element (XML grids),
  // and the box it was collected for.
  LXMLCaretContext xmlContext_;
  const LGridBox* contextBox_ = nullptr;
  std::uint64_t contextVersion_ = 0;
  // The window belongs to the views parent and may go first.
  wxWeakRef<LGridView> grid_;
};

// Copies the grid colours of the colour settings into the grid colour table
// and repaints the grids that are open. Called when the main frame is made
// and whenever the colour settings change.
void LoadGridColorsFromSettings(const LColorScheme& colors);
