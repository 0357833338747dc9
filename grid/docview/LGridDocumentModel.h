#pragma once
// The document behind a grid view, without a window: it decides whether a
// text is JSON or XML, builds the boxes, writes the text back, answers the
// grid as its host (edit rules, colours, name and value conventions, new
// nodes), runs the grid's view commands and clipboard texts, finds text and
// names boxes by path. The grid document view wraps it in a window.
//
// JSON names and string values are kept as they are written between the
// quotes, escapes included: parsed and typed texts follow that one
// convention. The grid shows and edits them decoded; a typed text is escaped
// when it is committed, and writing copies the stored text, so escapes like
// "\/" survive a round trip.

#include <cstdint>
#include <string>
#include <string_view>

#include "grid/docview/GridXMLLayout.h"
#include "grid/engine/LGridViewBase.h"
#include "json/JSONTextLayout.h"

class LMemChunkBuffer;

// Content formats of the grid (the reverse of the document's numbering).
inline constexpr int kGridFormatJSON = 0;
inline constexpr int kGridFormatXML = 1;

// What the model tells the view around it.
class LGridDocumentEvents {
public:
  virtual ~LGridDocumentEvents() = default;
  // The undo position went back to the saved one, or away from it.
  virtual void OnGridModifiedChanged(bool backToClean, bool modified) = 0;
  // The selection or the edited box changed; `path` names the caret box
  // when `havePath` (no JSON Pointer while a new box is being named).
  virtual void OnGridSelectionChanged(const std::u16string& /*path*/, bool /*havePath*/) {}
  virtual void OnGridContextMenu(int /*screenX*/, int /*screenY*/) {}
  // An edit was refused or changed; the text says why.
  virtual void OnGridEditProblem(const std::u16string& /*text*/) {}
  virtual void OnGridFocus() {}
  // Puts a text of the copy commands on the clipboard.
  virtual void OnGridClipboardText(const std::u16string& /*text*/) {}
  // Fills the suggestions for the open editor; false shows none.
  virtual bool OnGridPrepareSuggestions() { return true; }
};

class LGridDocumentModel : public LGridViewNodeFactory, public LGridViewManager {
public:
  LGridDocumentModel() = default;
  virtual ~LGridDocumentModel() = default;

  // The grid this model hosts; the model becomes its node factory.
  void Attach(LGridViewBase* grid, LGridDocumentEvents* events);
  LGridViewBase* Grid() const { return grid_; }
  int Format() const { return format_; }
  void SetFormat(int format) { format_ = format; }

  // JSON first, then XML; false (the grid unchanged) for neither. The text
  // is kept: what the edits leave alone is written with its own bytes.
  // `indentUnit` indents new JSON where the text shows no indentation.
  bool SetText(std::u16string_view text, const std::u16string& indentUnit = u"\t");
  // The grid's tree is gone (the view was left): so is the text it was read from.
  void ForgetText();
  // The boxes as text; nothing without a root. Both formats keep the text
  // they were read from outside what changed; new JSON members follow its
  // style, or `indentUnit`, new XML nodes the indentation of their
  // neighbours. An XML text the layout cannot follow (entity references, a
  // DTD's default attributes) is written anew after an edit, indented with
  // tabs.
  void GetText(std::u16string& text, const std::u16string& indentUnit);
  void GetTextBuffer(LMemChunkBuffer& buffer, const std::u16string& indentUnit);
  // The number of boxes the last build made.
  std::uint64_t BuiltBoxes() const { return builtBoxes_; }

  // The editor's box, else the first box of the selection run, else null.
  LGridBox* GetCaretBox() const;
  bool GetJSONPointerAtCaret(std::u16string& pointer) const;
  bool GetJSONPathAtCaret(std::u16string& path) const;
  bool GetXPathAtCaret(std::u16string& path) const;
  bool SelectBoxByPath(std::u16string_view pointer);
  bool SelectByXPath(std::u16string_view path);
  // Searches from the caret (fromSelectionEnd) or the start, never wrapping;
  // opens the editor on the match and reports where it lies in the editor.
  bool Find(std::u16string_view text, bool matchCase, bool wholeWord, bool fromSelectionEnd,
            int editorSelectionEnd, int& matchPosition);

  // Clipboard texts; an empty text when nothing is selected.
  std::u16string CopyText(bool minimized, bool unescaped, bool valuesOnly);
  std::u16string CutText();
  std::u16string CopySelectionAsXML(bool cut);
  // Pastes a text of the grid's format at the selection; false when nothing
  // was inserted (not well-formed, nothing selected).
  bool PasteText(std::u16string_view text);

  // The view commands 33049 to 33100; false for other ids.
  bool ExecuteViewCommand(int id);
  bool UpdateViewCommandUI(int id, bool& enabled) const;
  void SelectAll();
  void ExpandAll();
  void CollapseAll(bool deep);
  // The XML declaration box at the start, for a new XML document.
  void StartNewXMLDocument();

  // LGridViewNodeFactory
  LGridBoxDataAccessorInterface* CreateAccessor(int kind) override;
  void BuildPendingChildren(LGridBox& box) override;
  // LGridViewManager
  void ShowContextMenu(int screenX, int screenY, LGridBox* box, int part) override;
  void OnModifiedChanged(bool backToClean, bool modified) override;
  void OnBeforeDrop(LGridBox* newParent) override;
  void OnGridFocus() override;
  void OnSelectionChanged() override;
  void ConfirmEdit(LGridBox* box, int part, bool& allow) override;
  void OnEditEnded(LGridBox* box, int part) override;
  bool CanEdit(LGridBox* box, int part) override;
  bool GetTypeColor(int type, std::uint32_t& color) override;
  bool TypeHasName(int type) override;
  bool NeedsName(LGridBox* box) override;
  std::u16string& GetEditText(std::u16string& text) override;
  int GetEditPart() override;
  int GetRowStyle() override { return format_ == kGridFormatJSON ? 1 : 0; }
  bool IsBoxSelected(LGridBox* box) override;
  bool PrepareSuggestions() override;
  void GetDisplayText(LGridBox* box, int part, std::u16string& text) override;
  bool PrepareEditedText(LGridBox* box, int part, std::u16string& text, int& type) override;
  bool AcceptTypeChange(LGridBox* box, int type) override;
  void ReportEditProblem(const std::u16string& text) override;

  // Moves an XML element's value into a new first text child.
  void MoveValueToTextChild(LGridBox* box);

  // Whether a text is a JSON number literal.
  static bool IsJSONNumber(std::u16string_view text);

private:
  bool InsertXMLBox(int id);
  // Whether a text can name an XML box: some name characters and, for an
  // `attribute`, no other attribute of the element with the name.
  bool AcceptXMLName(LGridBox* box, const std::u16string& text, bool attribute);
  // Selects a box found by a path and scrolls to it; false for none.
  bool SelectFoundBox(LGridBox* box);
  std::u16string SelectionText(bool cut, bool minimized, bool valuesOnly);
  template <class Out>
  void WriteText(Out& out, const std::u16string& indentUnit) const;

  LGridViewBase* grid_ = nullptr;
  LGridDocumentEvents* events_ = nullptr;
  int format_ = kGridFormatJSON;
  std::uint64_t builtBoxes_ = 0;
  // The JSON text the boxes were built from and where each node stood in it.
  LJSONTextLayout jsonLayout_;
  // The XML text the boxes were built from and where each node stood in it.
  std::u16string xmlSource_;
  LXMLTextLayout xmlLayout_;
};
