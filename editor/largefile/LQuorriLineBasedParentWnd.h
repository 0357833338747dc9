#pragma once
// The large-file window: a file too large for the text view, shown as a run
// of its lines (the edit buffer, LLargeFileBuffer) in an editing component,
// with the line selector at the left standing for the whole file. Above them
// a row shows the path, the line count, the encoding (which the user may
// change) and the line ends, and the two buttons that start, save and cancel
// an edit of the buffer.
//
// Long work on the user-interface thread (the search through a file, the
// wait for its line index) shows a progress dialog with a button that stops
// it; while it runs the other windows take no input, so that no command and
// no closing can meet the half-done work, and the windows keep painting.
// The line index itself is built on a worker thread, which only queues calls
// to this window; the window stops and joins it before it goes.

#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/controls/LLineSelector.h"
#include "editor/largefile/LLargeFileBuffer.h"

class LAppOptions;
class LColorScheme;
class LQuorriDocument;
class LQuorriEditorParentWnd;
class LQuorriStyledTextCtrl;
class LValidateResults;
class wxButton;
class wxChoice;
class wxProgressDialog;
class wxStaticText;
class wxStyledTextEvent;
class wxTextCtrl;
struct LFontSetting;

class LQuorriLineBasedParentWnd : public wxWindow,
                                  private LLargeFileBufferEvents,
                                  private LLineSelectorEvents {
public:
  static constexpr int kWindowId = 248;
  static constexpr int kComponentId = 249;
  static constexpr int kSelectorId = 250;
  static constexpr int kPathId = 251;
  static constexpr int kEncodingId = 254;
  static constexpr int kStartEditingId = 303;
  static constexpr int kCancelEditingId = 338;

  // `document` may be null (a window of its own, without an editor window).
  LQuorriLineBasedParentWnd(wxWindow* parent, LQuorriDocument* document,
                            LQuorriEditorParentWnd* editorWindow, const LAppOptions& settings,
                            const LColorScheme& colors, bool showEditButton);
  ~LQuorriLineBasedParentWnd() override;

  bool OpenFile(std::u16string_view path);
  std::u16string GetStatusText() { return buffer_.GetStatusText(); }
  bool GoToLineColumn(std::uint32_t line, std::int64_t column, std::int64_t length) {
    return buffer_.GoToLineColumn(line, column, length);
  }
  void ShowLineCentered(std::uint32_t line) { buffer_.ShowLineCentered(line); }
  void ReloadLineWindow() { buffer_.ReloadLineWindow(); }
  void ApplyFont(const LFontSetting& font);
  void ApplyColors(const LColorScheme& colors, int userInterfaceMode);
  void RefreshLineSelector();
  // The search of the Find command and of F3; remembers the text for F3.
  bool Find(std::u16string_view text, bool matchCase, bool wholeWord, bool fromCaret,
            bool regularExpression, bool& stopped);
  bool SaveChanges() { return buffer_.SaveChanges(); }
  bool EndEditMode(bool reload) { return buffer_.EndEditMode(reload); }
  // The button "Start editing" / "Save changes" and "Cancel editing".
  void OnStartOrSaveEditing();
  void OnCancelEditing();
  // The view closes: edit mode ends, the file is closed.
  void CloseFile() { buffer_.CloseFile(); }

  bool IsEditing() const { return buffer_.IsEditing(); }
  bool IsSegmentMode() const { return buffer_.IsSegmentMode(); }
  LLargeFileBuffer& Buffer() { return buffer_; }
  LQuorriStyledTextCtrl* Component() const { return component_; }
  LLineSelector* Selector() const { return selector_; }
  const std::u16string& Path() { return buffer_.File().GetPath(); }
  std::intptr_t Call(unsigned int message, std::uintptr_t w = 0, std::intptr_t l = 0) const {
    return buffer_.Call(message, w, l);
  }
  // While a scan or search runs.
  bool IsBusy() const { return progress_ != nullptr || busy_; }

private:
  // LLargeFileBufferEvents
  void ShowMessage(std::u16string_view text) override;
  bool AskYesNo(std::u16string_view text) override;
  void SelectorChanged() override;
  void ShowProgress(int percent) override;
  bool DispatchWaitingMessages() override;
  void EditModeChanged(bool editing) override;
  void LinesLoadedFromFile() override;
  void LineIndexAdvanced() override;
  // LLineSelectorEvents
  void OnGoToLine(std::uint32_t line) override { buffer_.OnLineActivated(line); }
  void OnScroll(int kind, bool forward, std::uint32_t line) override {
    buffer_.OnScroll(kind, forward, line);
  }
  int GetLineHeight() override { return textHeight_; }
  int GetRowHeight() override { return textHeight_; }
  void OnSelectionChanged() override {}
  bool GetLineTop(std::uint32_t line, int& y) override { return buffer_.GetLineTop(line, y); }

  LQuorriDocument* OpenDocument() const;
  void MeasureLineHeight();
  void LayoutEditorArea();
  int LineSelectorWidth();
  void SelectLexerForFile();
  void UpdateButtons();
  void OnSize(wxSizeEvent& event);
  void OnEncodingChanged(wxCommandEvent& event);
  void OnComponentKey(wxKeyEvent& event);
  void OnUpdateUI(wxStyledTextEvent& event);
  void OnSavePoint(wxStyledTextEvent& event);
  void OnZoom(wxStyledTextEvent& event);
  void OnCharAdded(wxStyledTextEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnComponentFocus(wxFocusEvent& event);

  LQuorriDocument* document_;
  LQuorriEditorParentWnd* editorWindow_;
  const LColorScheme& colors_;
  const LAppOptions& settings_;
  LLargeFileBuffer buffer_;
  bool showEditButton_;
  LQuorriStyledTextCtrl* component_ = nullptr;
  LLineSelector* selector_ = nullptr;
  wxTextCtrl* pathBox_ = nullptr;
  wxStaticText* lineCountLabel_ = nullptr;
  wxStaticText* encodingLabel_ = nullptr;
  wxChoice* encodingBox_ = nullptr;
  wxStaticText* lineEndLabel_ = nullptr;
  wxButton* startButton_ = nullptr;
  wxButton* cancelButton_ = nullptr;
  int topMargin_ = 4;
  int textHeight_ = 12;
  // The scan or search under way: its dialog and when it began.
  wxProgressDialog* progress_ = nullptr;
  long long progressStartMs_ = 0;
  long long dispatchedMs_ = 0;  // when the waiting messages were last dispatched
  int progressPercent_ = 0;
  bool progressRunning_ = false;
  bool stopRequested_ = false;
  bool busy_ = false;
  // The last text searched, for F3.
  std::u16string findText_;
  bool findMatchCase_ = false;
  bool findWholeWord_ = false;
  bool findRegularExpression_ = false;
};
