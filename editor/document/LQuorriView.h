#pragma once
// The one interface through which the document, the editor window, the
// application's commands and the panes drive whichever view of a document is
// current: the text view, the large-file view, the grid view or the JSON
// Schema view. An operation a view does not support gives its neutral answer
// (nothing happens and out-arguments stay as the caller set them, or false,
// 0, null), so that commands work alike in every view.
//
// Positions are 0-based byte offsets into the UTF-8 text of an editing
// component; lines and columns that cross the interface count from 1, and a
// line or column of 0 is taken as 1. Text crosses as UTF-16.

#include <memory>
#include <set>
#include <string>
#include <string_view>

class LAppOptions;
class LColorScheme;
class LMemChunkBuffer;
class LQuorriDocument;
class LQuorriEditorParentWnd;
class LValidateResults;
class LXMLCatalog;
struct LFontSetting;
class wxRect;
class wxUpdateUIEvent;
class wxWindow;

// The view kinds, as the document numbers them.
inline constexpr int kViewText = 0;
inline constexpr int kViewLargeFile = 1;
inline constexpr int kViewGrid = 2;
inline constexpr int kViewJSONSchema = 3;
// No view yet; given to the editor window's loading, the default view.
inline constexpr int kViewNone = 4;

// The switches of SetText by name.
inline constexpr bool kEmptyUndo = true;
inline constexpr bool kKeepUndo = false;
inline constexpr bool kSetSavePoint = true;
inline constexpr bool kNoSavePoint = false;
inline constexpr bool kUpdateAssociation = true;
inline constexpr bool kKeepAssociation = false;

// A caret location that survives a switch of views.
struct LViewLocation {
  static constexpr int kJSONPointer = 0;  // a JSON document's place
  static constexpr int kXPath = 1;        // an XML document's place
  int kind = kJSONPointer;
  std::u16string path;  // the JSON Pointer or the XPath
};

class LQuorriViewBase {
public:
  virtual ~LQuorriViewBase() = default;

  // The window the view draws in; null before it was created.
  virtual wxWindow* GetWindow() const = 0;
  virtual void Show(bool setFocus) = 0;
  virtual void Hide() = 0;
  // Drops what the view built from the text (called on the view a switch leaves).
  virtual void Reset() = 0;
  virtual bool IsEditable() const = 0;
  // Ends an in-place edit so that its value belongs to the content.
  virtual void CommitPendingEdit() = 0;
  virtual void SetFocus() = 0;
  virtual void ApplyFont(const LFontSetting& font) = 0;
  virtual void ApplyColors(const LColorScheme& colors, int userInterfaceMode) = 0;

  // Replaces the whole content; false when the view cannot show the text.
  virtual bool SetText(std::u16string_view text, bool emptyUndo, bool setSavePoint,
                       bool updateAssociation) = 0;
  virtual void GetText(std::u16string& text) = 0;
  // Appends the whole content to `buffer`; `encoding` 0 for UTF-8 bytes, 1 for
  // UTF-16 code units.
  virtual void GetTextBuffer(LMemChunkBuffer& buffer, int& encoding) = 0;
  // Line and column (from 1) of the selection end and the selection's length
  // in bytes; all 0 when there is no position.
  virtual void GetCaret(int& line, int& column, int& selectionLength) = 0;
  // The status-bar text of the caret, written into `text` and returned.
  virtual std::u16string& GetStatusText(std::u16string& text) = 0;

  virtual void ExpandAllFolds() = 0;
  // 0 the caret's line, 1 the line and its children.
  virtual void FoldAtCaret(int scope) = 0;
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;

  virtual bool IsWordWrapOn() const = 0;
  virtual void ToggleWordWrap() = 0;
  virtual bool AreLineNumbersShown() const = 0;
  virtual void ToggleLineNumbers() = 0;
  virtual bool AreIndentGuidesShown() const = 0;
  virtual void ToggleIndentGuides() = 0;
  virtual bool IsWhitespaceShown() const = 0;
  virtual void ToggleWhitespace() = 0;
  virtual bool AreLineEndsShown() const = 0;
  virtual void ToggleLineEnds() = 0;
  virtual bool AreAnnotationsShown() const = 0;
  virtual void ToggleAnnotations() = 0;

  // Selects `length` bytes from line and column (a negative length: to the
  // line end) and sets the position markers of `markerFlags`.
  virtual bool GoToPosition(int line, int column, int length, unsigned markerFlags) = 0;
  virtual void SetSelection(int start, int end) = 0;
  virtual int GetSelectionStart() const = 0;
  virtual int GetSelectionEnd() const = 0;
  virtual void GoToDocumentStart() = 0;
  // The matching brace's position, or a negative value.
  virtual int GoToMatchingBrace() = 0;
  virtual int GetSelectionLength() const = 0;
  virtual void GetSelectedText(std::u16string& text) = 0;
  // At `position`; -1 is the caret.
  virtual void InsertText(std::u16string_view text, int position) = 0;
  virtual void BeginUndoAction() = 0;
  virtual void EndUndoAction() = 0;

  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  virtual bool HasSelection(bool forCut) const = 0;
  virtual bool CanPaste() const = 0;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual void Cut() = 0;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
  virtual void SelectAll() = 0;

  // Selects the next match. `stopped` tells that the search ended before the
  // end of the document (the caller then does not offer to go on from the start).
  virtual bool Find(std::u16string_view text, bool matchCase, bool wholeWord, bool fromSelectionEnd,
                    bool regularExpression, bool& stopped) = 0;
  // Replaces a selection, then finds the next match; `found` holds the result.
  virtual bool Replace(std::u16string_view findText, std::u16string_view replaceText,
                       bool matchCase, bool wholeWord, bool regularExpression, bool& found) = 0;

  virtual void OnIdle() = 0;
  // The standard edit commands, only while the focus is in the view's window.
  virtual bool ExecuteEditCommand(int id) = 0;
  virtual bool UpdateEditCommandUI(wxUpdateUIEvent& item) = 0;
  virtual bool ExecuteViewCommand(int id) = 0;
  virtual bool UpdateViewCommandUI(wxUpdateUIEvent& item) = 0;
  virtual void SetSavePoint() = 0;
  // The document is closing.
  virtual void Close() = 0;
};

class LQuorriView : public LQuorriViewBase {
public:
  LQuorriView(LQuorriDocument& document, const LColorScheme& colors)
      : document_(document), colors_(colors) {}

  LQuorriDocument& Document() const { return document_; }
  const LColorScheme& Colors() const { return colors_; }

  // Creates the view's window inside the document's views parent.
  virtual bool Create(LQuorriEditorParentWnd* editorWindow, wxWindow* parent,
                      const wxRect& rectangle, LAppOptions& settings) = 0;

  virtual bool GetAttributeAtCaret(std::u16string& name, std::u16string& value, int& nameStart,
                                   int& charBeforeCaret) = 0;
  virtual bool SelectByXPath(bool relativeToCaret, std::u16string_view xpath) = 0;
  // `parseResults`, when made, belong to the caller.
  virtual bool GetXPathAtCaret(std::u16string& xpath, bool qualifiedNames,
                               std::unique_ptr<LValidateResults>& parseResults) = 0;
  virtual bool SelectTagAt(int line, int column) = 0;
  // On failure false, with an error result added to `errors` (made when null).
  virtual bool GetJSONPointerAtCaret(std::u16string& pointer,
                                     std::unique_ptr<LValidateResults>& errors) = 0;
  virtual bool GetJSONPathAtCaret(std::u16string& path,
                                  std::unique_ptr<LValidateResults>& errors) = 0;
  virtual std::unique_ptr<LValidateResults> CheckWellFormed() = 0;
  virtual std::unique_ptr<LValidateResults> ValidateWithSchema(LXMLCatalog* catalog,
                                                               std::u16string_view schemaPath) = 0;
  // A JSON Pointer location of the caret, or null.
  virtual std::unique_ptr<LViewLocation> SaveCaretLocation() = 0;
  // The view's text (GetText) and the caret's location, for a view that
  // reads its text to find the location: the text is read once for both.
  virtual std::unique_ptr<LViewLocation> GetTextAndCaretLocation(std::u16string& text) {
    std::unique_ptr<LViewLocation> location = SaveCaretLocation();
    GetText(text);
    return location;
  }
  // Nothing for null or a kind the view does not know.
  virtual void RestoreCaretLocation(const LViewLocation* location) = 0;
  virtual void MarkContextDirty() = 0;
  // Selects the value a JSON Pointer addresses without going through the
  // document's text (the grid's box, the large file's place in the file);
  // false in views that go through the text.
  virtual bool SelectJSONPointer(std::u16string_view /*pointer*/) { return false; }
  virtual void ShowCompletion() = 0;

  // The value texts of the document's current-pointer entries, added.
  void CollectSchemaPropertyNames(std::set<std::u16string>& names) const;

private:
  LQuorriDocument& document_;
  const LColorScheme& colors_;
};
