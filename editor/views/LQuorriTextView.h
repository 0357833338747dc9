#pragma once
// The text view of a document: a syntax-coloured, folding text editor over the
// styled text control, with validation findings as underlines, margin marks
// and boxed annotations. While it is the document's current view the control
// holds the text, as UTF-8; everything else reads it through the view
// interface. The control is reached only through its direct-call function
// (the accessor base and the editing-component interface share it); without
// it the operations do nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "editor/document/JSONCaretContext.h"
#include "editor/document/LQuorriTextViewBase.h"
#include "editor/document/XMLCaretScan.h"
#include "editor/views/LQuorriScintillaAccessor.h"
#include "editor/views/LScintillaEditingComponent.h"

class LQuorriEditorScintillaParentWnd;
class LQuorriStyledTextCtrl;
class LValidateResult;

// Indicators, markers and annotation styles of the text view.
inline constexpr int kIndicatorError = 8;
inline constexpr int kIndicatorWarning = 11;
inline constexpr int kMarkerErrorLine = 1;
inline constexpr int kMarkerWarningLine = 2;
inline constexpr int kMarkerDebuggerPosition = 3;
inline constexpr int kMarkerBreakpoint = 4;
inline constexpr int kMarkerDebuggerHighlight = 5;
inline constexpr int kMarkerDebuggerHighlightStrong = 6;
inline constexpr int kAnnotationStyleError = 100;
inline constexpr int kAnnotationStyleWarning = 101;
inline constexpr int kLineNumberMarginWidth = 60;

class LQuorriTextView : public LQuorriTextViewBase, public LQuorriScintillaAccessor {
public:
  LQuorriTextView(LQuorriDocument& document, const LColorScheme& colors);
  ~LQuorriTextView() override;

  // Own operations ------------------------------------------------------------
  bool Create(LQuorriEditorParentWnd* editorWindow, wxWindow* parent, const wxRect& rectangle,
              LAppOptions& settings) override;
  void SetupLexer(int syntax, bool colourise, bool force) override;
  int DetectSyntax(bool colourise) override;
  LEditingComponent* EditingComponent() override;

  // The finding marks the document writes for a check.
  void ClearValidationMarks(int indicator) override;
  // The view owns `finding`; nothing is marked for a range outside the text.
  void AddValidationMark(std::int64_t start, std::int64_t end,
                         std::unique_ptr<LValidateResult> finding) override;
  void DeleteAllMarkers(int marker) override;
  void AddMarker(std::int64_t line, int marker) override;
  const std::map<std::int64_t, std::unique_ptr<LValidateResult>>& Findings() const {
    return findings_;
  }
  void UseCallTipStyle();
  void ExpandFoldAtCaret(bool withChildren);
  // Whether the line of the selection's start opens a fold.
  bool IsFoldPointAtCaret() const;

  // Called by the container window.
  void OnCaretMoved();
  void OnCharAdded(int character);
  void MergeLexedPropertyNames(const std::set<std::u16string>& names);
  // The mouse rests over `position` (-1 when it left) and a click on an
  // indicator was released, for the hover tip and reference navigation.
  void OnDwellStart(int position);
  void OnDwellEnd();
  void OnIndicatorRelease(int position, bool controlDown);
  // The caret's JSON Pointer for status pane 0 while the pointer switch is on.
  std::u16string PointerStatusText();
  const LJSONCaretContext& JSONCaretContext() const { return jsonCaret_; }
  const LXMLCaretContext& XMLCaretContext() const { return xmlCaret_; }
  // The shown call tip's text (UTF-8), empty when none is shown.
  const std::string& ShownCallTip() const { return shownCallTip_; }
  bool SkipSeparator() const { return skipSeparator_; }
  void SetSkipSeparator(bool skip) { skipSeparator_ = skip; }

  LQuorriStyledTextCtrl* Control() const { return control_; }
  LQuorriEditorScintillaParentWnd* Container() const { return container_; }
  LQuorriEditorParentWnd* EditorWindow() const { return editorWindow_; }
  bool IsContextDirty() const { return contextDirty_; }
  // The toolkit destroyed the view's windows (with the views parent).
  void OnWindowsDestroyed();

  // The view interface --------------------------------------------------------
  wxWindow* GetWindow() const override;
  void Show(bool setFocus) override;
  void Hide() override;
  void Reset() override {}
  bool IsEditable() const override;
  void CommitPendingEdit() override {}
  void SetFocus() override;
  void ApplyFont(const LFontSetting& font) override;
  void ApplyColors(const LColorScheme& colors, int userInterfaceMode) override;
  bool SetText(std::u16string_view text, bool emptyUndo, bool setSavePoint,
               bool updateAssociation) override;
  void GetText(std::u16string& text) override;
  void GetTextBuffer(LMemChunkBuffer& buffer, int& encoding) override;
  void GetCaret(int& line, int& column, int& selectionLength) override;
  std::u16string& GetStatusText(std::u16string& text) override;
  void ExpandAllFolds() override;
  void FoldAtCaret(int scope) override;
  void ZoomIn() override;
  void ZoomOut() override;
  bool IsWordWrapOn() const override { return wordWrap_; }
  void ToggleWordWrap() override;
  bool AreLineNumbersShown() const override { return lineNumbers_; }
  void ToggleLineNumbers() override;
  bool AreIndentGuidesShown() const override { return indentGuides_; }
  void ToggleIndentGuides() override;
  bool IsWhitespaceShown() const override { return whitespace_; }
  void ToggleWhitespace() override;
  bool AreLineEndsShown() const override { return lineEnds_; }
  void ToggleLineEnds() override;
  bool AreAnnotationsShown() const override;
  void ToggleAnnotations() override;
  bool GoToPosition(int line, int column, int length, unsigned markerFlags) override;
  void SetSelection(int start, int end) override;
  int GetSelectionStart() const override;
  int GetSelectionEnd() const override;
  void GoToDocumentStart() override;
  int GoToMatchingBrace() override;
  int GetSelectionLength() const override;
  void GetSelectedText(std::u16string& text) override;
  void InsertText(std::u16string_view text, int position) override;
  void BeginUndoAction() override;
  void EndUndoAction() override;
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

  void OnIdle() override;
  bool ExecuteEditCommand(int id) override;
  bool UpdateEditCommandUI(wxUpdateUIEvent& item) override;
  bool ExecuteViewCommand(int) override { return false; }
  bool UpdateViewCommandUI(wxUpdateUIEvent&) override { return false; }
  void SetSavePoint() override;
  void Close() override {}

  bool GetAttributeAtCaret(std::u16string& name, std::u16string& value, int& nameStart,
                           int& charBeforeCaret) override;
  bool SelectByXPath(bool relativeToCaret, std::u16string_view xpath) override;
  bool GetXPathAtCaret(std::u16string& xpath, bool qualifiedNames,
                       std::unique_ptr<LValidateResults>& results) override;
  bool SelectTagAt(int line, int column) override;
  bool GetJSONPointerAtCaret(std::u16string& pointer,
                             std::unique_ptr<LValidateResults>& results) override;
  bool GetJSONPathAtCaret(std::u16string& path,
                          std::unique_ptr<LValidateResults>& results) override;
  const LStyledTextReader* StyledText() override;
  std::unique_ptr<LValidateResults> CheckWellFormed() override;
  std::unique_ptr<LValidateResults> ValidateWithSchema(LXMLCatalog* catalog,
                                                       std::u16string_view schemaPath) override;
  std::unique_ptr<LViewLocation> SaveCaretLocation() override;
  std::unique_ptr<LViewLocation> GetTextAndCaretLocation(std::u16string& text) override;
  void RestoreCaretLocation(const LViewLocation* location) override;
  void MarkContextDirty() override { contextDirty_ = true; }
  void ShowCompletion() override;

private:
  // Shows why the last search found nothing when it was a problem of the
  // pattern; `stopped` then tells the caller not to offer the wrap-around.
  void ReportSearchProblem(bool& stopped);
  // The component's bytes and styles for the window-free scans.
  class LComponentText : public LStyledTextReader {
  public:
    explicit LComponentText(const LScintillaEditingComponent& component) : component_(component) {}
    std::int64_t Length() const override;
    char CharAt(std::int64_t position) const override;
    int StyleAt(std::int64_t position) const override;
    std::int64_t LineFromPosition(std::int64_t position) const override;
    std::int64_t PositionFromLine(std::int64_t line) const override;
    std::int64_t LineEndPosition(std::int64_t line) const override;

  private:
    const LScintillaEditingComponent& component_;
  };

  // Editing help (TextViewEditingHelp.cpp, TextViewXMLHelp.cpp).
  bool GetJSONPointerAt(std::u16string& pointer, std::unique_ptr<LValidateResults>& results,
                        std::uint8_t mode);
  // The same in the view's text, read already.
  bool GetJSONPointerIn(std::u16string_view text, std::u16string& pointer,
                        std::unique_ptr<LValidateResults>& results, std::uint8_t mode);
  void UpdateJSONCaretContext();
  void OpenPendingReference();
  void UpdateJSONHover();
  void LookUpHoverSchemaInformation();
  void RefreshJSONContextPanes();
  bool ShowJSONCompletion(int ch, int position);
  void ShowCompletionList(const std::string& list, const char* fillUps, int lengthEntered);
  void CloseBracketAtLineEnd(int ch, std::int64_t position);
  void ShowCallTip(std::int64_t position, const std::string& text);
  void UpdateXMLCaretContext();
  void ComputeXMLCaretContext(LXMLCaretContext& context, std::int32_t position, int budgetMs);
  void RefreshXMLContextPanes();
  void OnXMLCharAdded(int ch, std::int64_t position);
  void ShowXMLElementCompletion(int lengthEntered);
  void ShowXMLAttributeCompletion(int lengthEntered);
  void ShowXMLEnumeration(const std::vector<std::u16string>& values);
  // With Ctrl+Shift held: the selection grows to the end of the element's
  // fold block when the caret moved on into a start tag's name.
  void SelectXMLFoldBlock(std::int64_t lastCaret);
  void ShowStatusParentPath(bool done, std::uint64_t startTick, std::int32_t scanPosition,
                            std::int32_t position, const std::u16string& path);

  std::intptr_t Send(unsigned int message, std::uintptr_t w = 0, std::intptr_t l = 0) const {
    return component_.Send(message, w, l);
  }
  bool HasFocus() const;
  void ApplySettings(const LAppOptions& settings);

  LScintillaEditingComponent component_;
  LQuorriStyledTextCtrl* control_ = nullptr;              // a child of the container
  LQuorriEditorScintillaParentWnd* container_ = nullptr;  // the toolkit owns it
  LQuorriEditorParentWnd* editorWindow_ = nullptr;
  const LAppOptions* settings_ = nullptr;  // the application's, lent at Create
  std::map<std::int64_t, std::unique_ptr<LValidateResult>> findings_;
  bool annotationsSet_ = false;  // since the marks were last cleared
  bool contextDirty_ = false;
  bool completionColourising_ = false;
  std::set<std::u16string> lexedPropertyNames_;
  LComponentText componentText_{component_};
  LJSONCaretContext jsonCaret_;
  LJSONCaretContext jsonHover_;
  // What the schema says at the hovered instance value, once looked up.
  std::u16string hoverSchemaText_;
  LXMLCaretContext xmlCaret_;
  LXMLCaretContext xmlHover_;
  bool xmlCaretInfoTried_ = false;
  bool xmlHoverInfoTried_ = false;
  std::string knownNamesList_;        // the document's keyword set and the lexed names
  std::string schemaCompletionList_;  // the last list the completion built
  std::string jsonLDList_;            // the JSON-LD class names, built on first use
  std::string shownCallTip_;
  std::u16string shownParentPath_;  // the parent path this view wrote last
  bool skipSeparator_ = false;
  bool inCaretMoved_ = false;
  bool wordWrap_ = true;
  bool lineNumbers_ = true;
  bool indentGuides_ = false;
  bool whitespace_ = false;
  bool lineEnds_ = false;
};

// The UTF-8 form of a text for the component; empty when it converts to nothing.
std::string WideToUTF8Buffer(std::u16string_view text);
// The same after removing every "<strong>" and "</strong>" and the trailing
// line feeds: the text of an annotation line.
std::string PrepareAnnotationText(std::u16string_view text);
