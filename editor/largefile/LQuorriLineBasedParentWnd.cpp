/*
 * Hosts an editing component that shows a run of lines of a large file, beside a line selector and
 * below a row of labels, an encoding list and edit buttons. User input arrives as wxWidgets events
 * and goes to buffer_, which works on the file and calls back here to refresh the selector, show
 * messages, drive the progress dialog and update the document's modified mark. A change of text
 * height or label size must be followed by a new measurement and layout, because the selector's
 * width and the page size depend on them. A progress run starts with the first non-negative
 * ShowProgress call and lasts until a negative one.
 */
#include "editor/largefile/LQuorriLineBasedParentWnd.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>

#include "commands/FrameCommands.h"
#include "dialogs/controls/WxText.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/largefile/LargeFileMessages.h"
#include "editor/views/EditorStyles.h"
#include "editor/views/LJSONLexer.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriEditorScintillaParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/LFontSetting.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "foundation/TextEncoding.h"

namespace {

// The backup notice is shown once in a run of the program.
bool backupNoticeShown = false;

// A progress dialog appears only for work that takes longer than this.
constexpr long long kProgressDelayMs = 300;
// The least time between two updates of the progress dialog; a call that comes sooner only returns
// the stop state already known.
constexpr long long kDispatchIntervalMs = 25;
constexpr int kProgressMaximum = 100;
constexpr int kEncodingCount = 23;

const wxColour kButtonFace(70, 160, 255);
const wxColour kSaveButtonFace(255, 140, 168);
const wxColour kButtonText(250, 250, 250);

// The style colours of the XML lexer before the colour scheme is applied.
struct StyleFore {
  int style;
  // Red is in the low byte and blue in the third: 0x0000B4 is a red of 180, 0x960000 a blue of
  // 150.
  unsigned int colour;  // COLORREF
};
constexpr StyleFore kInitialStyleColours[] = {{0, 0x000000}, {1, 0x140082},  {3, 0x960000},
                                              {9, 0x008200}, {10, 0x0000B4}, {12, 0x646400},
                                              {13, 0x646400}};

}  // namespace

// The colors and settings references are kept, not copied, so both objects must outlive the
// window. A configured buffer size of zero or less falls back to the buffer's default. All child
// controls exist before the handlers are bound and the first layout runs, since the layout reads
// the size of each.
LQuorriLineBasedParentWnd::LQuorriLineBasedParentWnd(wxWindow* parent, LQuorriDocument* document,
                                                     LQuorriEditorParentWnd* editorWindow,
                                                     const LAppOptions& settings,
                                                     const LColorScheme& colors,
                                                     bool showEditButton)
    : wxWindow(parent, kWindowId, wxDefaultPosition, parent->GetClientSize(),
               wxBORDER_NONE | wxTAB_TRAVERSAL),
      document_(document),
      editorWindow_(editorWindow),
      colors_(colors),
      settings_(settings),
      buffer_(*this, settings.LargeFileBufferLines > 0 ? settings.LargeFileBufferLines
                                                       : LLargeFileBuffer::kDefaultBufferLines),
      showEditButton_(showEditButton) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  pathBox_ =
      new wxTextCtrl(this, kPathId, wxEmptyString, wxPoint(2, 2), wxSize(800, 20), wxTE_READONLY);
  pathBox_->SetMaxLength(500);
  // Inside the editor window the tab names the file.
  if (editorWindow_ != nullptr) pathBox_->Hide();
  lineCountLabel_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  encodingLabel_ = new wxStaticText(this, wxID_ANY, "Use encoding:");
  encodingBox_ = new wxChoice(this, kEncodingId);
  // Entries are appended in the order of the encoding numbers, so a list index is the encoding
  // itself; OpenFile and OnEncodingChanged depend on this.
  for (int encoding = 0; encoding < kEncodingCount; ++encoding)
    encodingBox_->Append(ToWx(EncodingToDisplayName(encoding)));
  lineEndLabel_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
  startButton_ = new wxButton(this, kStartEditingId, "Start editing");
  cancelButton_ = new wxButton(this, kCancelEditingId, "Cancel editing");
  for (wxButton* button : {startButton_, cancelButton_}) {
    button->SetBackgroundColour(kButtonFace);
    button->SetForegroundColour(kButtonText);
  }
  cancelButton_->Hide();
  startButton_->Show(showEditButton_);

  selector_ = new LLineSelector(this, kSelectorId);
  selector_->SetEvents(this);
  selector_->SetFirstLine(1, true);

  component_ = new LQuorriStyledTextCtrl(this, kComponentId);
  // Call goes through buffer_, so the buffer must know the component before the first Call below.
  buffer_.SetComponent(component_->DirectFunction(), component_->DirectPointer());
  Call(sci::kSetVScrollBar, 0);  // the selector scrolls
  // 65001 is UTF-8: the component holds UTF-8 text whatever encoding is chosen for the file.
  Call(sci::kSetCodePage, 65001);
  Call(sci::kSetWrapMode, 0);
  Call(sci::kSetTabWidth, static_cast<std::uintptr_t>(settings.TextViewTabWidth));
  Call(sci::kSetMarginWidthN, 1, 0);
  Call(sci::kSetReadOnly, 1);
  Call(sci::kSetLexer, sci::kLexerXML);
  for (const StyleFore& fore : kInitialStyleColours)
    Call(sci::kStyleSetFore, static_cast<std::uintptr_t>(fore.style), fore.colour);
  // Turns off the component's built-in menu; OnContextMenu shows the editor's menu instead.
  Call(sci::kUsePopUp, 0);
  Call(sci::kSetCaretLineVisible, 1);
  Call(sci::kSetViewEOL, 0);
  Call(sci::kSetViewWS, 0);

  Bind(wxEVT_SIZE, &LQuorriLineBasedParentWnd::OnSize, this);
  // Focus given to this window is handed on, so that keys reach the component.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { component_->SetFocus(); });
  encodingBox_->Bind(wxEVT_CHOICE, &LQuorriLineBasedParentWnd::OnEncodingChanged, this);
  startButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStartOrSaveEditing(); });
  cancelButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancelEditing(); });
  component_->Bind(wxEVT_KEY_DOWN, &LQuorriLineBasedParentWnd::OnComponentKey, this);
  component_->Bind(wxEVT_STC_UPDATEUI, &LQuorriLineBasedParentWnd::OnUpdateUI, this);
  component_->Bind(wxEVT_STC_SAVEPOINTREACHED, &LQuorriLineBasedParentWnd::OnSavePoint, this);
  component_->Bind(wxEVT_STC_SAVEPOINTLEFT, &LQuorriLineBasedParentWnd::OnSavePoint, this);
  component_->Bind(wxEVT_STC_ZOOM, &LQuorriLineBasedParentWnd::OnZoom, this);
  component_->Bind(wxEVT_STC_CHARADDED, &LQuorriLineBasedParentWnd::OnCharAdded, this);
  component_->Bind(wxEVT_CONTEXT_MENU, &LQuorriLineBasedParentWnd::OnContextMenu, this);
  component_->Bind(wxEVT_SET_FOCUS, &LQuorriLineBasedParentWnd::OnComponentFocus, this);
  MeasureLineHeight();
  LayoutEditorArea();
}

LQuorriLineBasedParentWnd::~LQuorriLineBasedParentWnd() {
  // No call of the indexing worker may be queued for a window that is gone.
  buffer_.File().StopLineIndex();
  delete progress_;
  progress_ = nullptr;
}

// Gives the document only while the editor window still lists it, and null otherwise. The check
// passes only the pointer, so a closed document is not read through. Callers ask anew on each
// event instead of keeping the result.
LQuorriDocument* LQuorriLineBasedParentWnd::OpenDocument() const {
  if (document_ == nullptr) return nullptr;
  if (editorWindow_ != nullptr && !editorWindow_->IsDocumentOpen(document_)) return nullptr;
  return document_;
}

// Layout -------------------------------------------------------------------

void LQuorriLineBasedParentWnd::MeasureLineHeight() {
  // If the component reports no height, the last one stays in use, at first 12. Only whole lines
  // count: a client height of 500 with lines of 16 gives 31.
  const int height = static_cast<int>(Call(sci::kTextHeight, 0));
  if (height > 0) textHeight_ = height;
  const int lines = textHeight_ > 0 ? component_->GetClientSize().GetHeight() / textHeight_ : 0;
  buffer_.SetPageMetrics(textHeight_, lines);
}

// The width needed for the largest line number to be shown, but at least 150, which is also the
// fixed width in segment mode.
int LQuorriLineBasedParentWnd::LineSelectorWidth() {
  if (selector_ == nullptr || buffer_.IsSegmentMode()) return 150;
  std::uint64_t shown = buffer_.IsEditing()
                            ? std::uint64_t(buffer_.FirstLine()) + Call(sci::kGetLineCount) + 1
                            : buffer_.Selector().lineCount;
  shown = std::max<std::uint64_t>(shown, 1);
  wxClientDC dc(selector_);
  // The font follows the text height, so zooming in the component also widens the selector; a
  // height of 12 measures with 11.
  dc.SetFont(wxFont(
      wxFontInfo(wxSize(0, std::clamp(textHeight_ - 1, 8, 72))).Family(wxFONTFAMILY_TELETYPE)));
  // The added 0 keeps room for one digit more than the number has.
  const int extent = dc.GetTextExtent(ToWx(FormatThousands(shown) + u"0")).GetWidth();
  // With edges of 2 and a scroll bar of 17, a text of 110 gives 110 + 4 + 17 + 28 = 159, while one
  // of 80 gives 129 and is raised to 150.
  const int width = extent + 2 * wxSystemSettings::GetMetric(wxSYS_EDGE_X, this) +
                    wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 28;
  return std::max(width, 150);
}

// Works downwards: the path, the rows of labels and buttons, then the selector and the component
// side by side in the height that is left. Sizes are read afresh on each call, so it must run
// again after a label's text or a button's visibility changes.
void LQuorriLineBasedParentWnd::LayoutEditorArea() {
  const wxSize client = GetClientSize();
  const int rowHeight =
      std::max(encodingBox_->GetBestSize().GetHeight(), startButton_->GetBestSize().GetHeight());
  int top = topMargin_;
  if (pathBox_->IsShown()) {
    pathBox_->SetSize(2, 2, std::max(20, client.GetWidth() - 6), -1);
    top = pathBox_->GetRect().GetBottom() + 4;
  }
  // Places a control at its own best height in the middle of the row: one of 20 in a row of 30
  // starts 5 lower.
  const auto centre = [&](wxWindow* window, int x, int y, int width) {
    const int height = window->GetBestSize().GetHeight();
    window->SetSize(x, y + (rowHeight - height) / 2, width, height);
  };
  // The labels and the encoding box flow from the left, the buttons sit at
  // the right; what does not fit into the row goes on to a row of its own,
  // so that no label is cut in a narrow window.
  const int right = client.GetWidth() - 4;
  int x = 2;
  // Keeps a group together on one row. A label of 90 and the box of 170 need 90 + 8 + 170 = 268;
  // with x at 120 and right at 380 they would end at 388, so both move to the next row. The first
  // group never wraps, because x is still 2.
  const auto place = [&](std::initializer_list<std::pair<wxWindow*, int>> group, int gap) {
    int width = 0;
    for (const auto& [window, w] : group) width += w + (width > 0 ? 8 : 0);
    if (x > 2 && x + width > right) {
      x = 2;
      top += rowHeight + 4;
    }
    for (const auto& [window, w] : group) {
      centre(window, x, top, w);
      x += w + 8;
    }
    // The loop has already added 8 after the last control; this turns that into the gap asked for.
    x += gap - 8;
  };
  place({{lineCountLabel_, std::max(110, lineCountLabel_->GetBestSize().GetWidth())}}, 8);
  place({{encodingLabel_, encodingLabel_->GetBestSize().GetWidth()}, {encodingBox_, 170}}, 16);
  place({{lineEndLabel_, std::max(110, lineEndLabel_->GetBestSize().GetWidth())}}, 10);
  const int buttonWidth = std::max(120, startButton_->GetBestSize().GetWidth());
  // Hidden buttons take no room: two visible ones of 120 need 250, the start button alone 120.
  const int buttonsWidth =
      startButton_->IsShown() ? buttonWidth + (cancelButton_->IsShown() ? buttonWidth + 10 : 0) : 0;
  // The buttons get a row of their own when they would run into the controls placed from the left.
  if (buttonsWidth > 0 && right - buttonsWidth < x) top += rowHeight + 4;
  centre(startButton_, right - buttonWidth, top, buttonWidth);
  centre(cancelButton_, right - 2 * buttonWidth - 10, top, buttonWidth);

  const int areaTop = top + rowHeight + 4;
  // The lower limit keeps a very small window from producing a zero or negative height.
  const int height = std::max(20, client.GetHeight() - areaTop - 4);
  const int selectorWidth = LineSelectorWidth();
  selector_->SetSize(2, areaTop, selectorWidth, height);
  const int componentX = 2 + selectorWidth + 2;
  component_->SetSize(componentX, areaTop, std::max(20, client.GetWidth() - componentX - 4),
                      height);
  // The number of lines on a page depends on the component's new height, so it is measured after
  // the resize.
  MeasureLineHeight();
}

void LQuorriLineBasedParentWnd::OnSize(wxSizeEvent& event) {
  LayoutEditorArea();
  event.Skip();
}

// Measures first, because the selector's width and its row height both come from textHeight_; the
// buffer's state is passed on last.
void LQuorriLineBasedParentWnd::RefreshLineSelector() {
  MeasureLineHeight();
  LayoutEditorArea();
  SelectorChanged();
}

// Opening ------------------------------------------------------------------

bool LQuorriLineBasedParentWnd::OpenFile(std::u16string_view path) {
  // Cleared before the attempt, so that a failed open does not leave the details of the previous
  // file on show.
  lineCountLabel_->SetLabel(wxEmptyString);
  lineEndLabel_->SetLabel(wxEmptyString);
  pathBox_->ChangeValue(wxEmptyString);
  wxBusyCursor wait;
  // Makes IsBusy true while the buffer reads, so that a search or an edit button pressed meanwhile
  // does nothing, and selects the reading text for the progress dialog.
  busy_ = true;
  const bool opened = buffer_.OpenFile(path);
  busy_ = false;
  // Ends the progress run on success and on failure alike, before the early return.
  ShowProgress(-1);
  if (!opened) return false;
  MeasureLineHeight();
  // A code page that maps to none of the listed encodings leaves the list as it is. SetSelection
  // sends no choice event, so this does not lead to OnEncodingChanged.
  const TextEncoding encoding = CodePageToEncoding(static_cast<int>(buffer_.CodePage()));
  if (encoding >= 0 && encoding < kEncodingCount) encodingBox_->SetSelection(encoding);
  lineCountLabel_->SetLabel(ToWx(buffer_.LineCountLabel()));
  lineEndLabel_->SetLabel(ToWx(buffer_.LineEndLabel()));
  pathBox_->ChangeValue(ToWx(path));
  // Comes before the refresh, because the lexer's styles can change the text height that the
  // refresh measures.
  SelectLexerForFile();
  RefreshLineSelector();
  return true;
}

// Chooses the syntax by file extension: the host's extension table decides first, then the
// built-in names, and JSON is used for the rest.
void LQuorriLineBasedParentWnd::SelectLexerForFile() {
  std::u16string extension;
  SplitFileExtension(buffer_.File().GetPath(), extension);
  while (!extension.empty() && extension.front() == u'.') extension.erase(0, 1);
  // Leading dots are gone and case is ignored, so ".YML" is looked up as "yml". A table entry
  // therefore matches only if it is stored without a dot.
  const std::u16string lower = LowerCaseText(extension);
  int syntax = kEditorSyntaxJSON;
  bool inTable = false;
  if (document_ != nullptr && document_->Host() != nullptr) {
    // The first matching entry wins. Format 0 means XML and 2 means YAML; other values mean JSON.
    for (const LFileExtensionEntry& entry : document_->Host()->FileExtensions().Entries) {
      if (LowerCaseText(entry.Extension) != lower) continue;
      inTable = true;
      syntax = entry.Format == 0   ? kEditorSyntaxXML
               : entry.Format == 2 ? kEditorSyntaxYAML
                                   : kEditorSyntaxJSON;
      break;
    }
  }
  // Used only for extensions the table does not have: an "xml" entry with format 1 stays JSON.
  if (!inTable) {
    if (lower == u"xml") syntax = kEditorSyntaxXML;
    if (lower == u"yml" || lower == u"yaml") syntax = kEditorSyntaxYAML;
  }
  SetupEditorLexer(component_->DirectFunction(), component_->DirectPointer(), syntax, true, true,
                   false, colors_, static_cast<int>(settings_.ActiveUIMode), nullptr,
                   &component_->WordLists());
  // Backgrounds for brace highlighting, which OnUpdateUI does for JSON only. Red is the low byte,
  // so 0xC8C8C8 is grey and 0xC8C8FF a light red.
  if (syntax == kEditorSyntaxJSON) {
    Call(sci::kStyleSetBack, sci::kStyleBraceLight, 0xC8C8C8);
    Call(sci::kStyleSetBack, sci::kStyleBraceBad, 0xC8C8FF);
  }
}

// An empty name or a size of zero or less leaves the current font alone. Styles 0 to 127 are all
// set, since text drawn in a style left out would keep the old font.
void LQuorriLineBasedParentWnd::ApplyFont(const LFontSetting& font) {
  if (font.Name.empty() || font.Size <= 0) return;
  const std::string face = Utf16ToUtf8(font.Name);
  for (int style = 0; style < 128; ++style) {
    Call(sci::kStyleSetFont, static_cast<std::uintptr_t>(style),
         reinterpret_cast<std::intptr_t>(face.c_str()));
    Call(sci::kStyleSetSize, static_cast<std::uintptr_t>(style), font.Size);
  }
  component_->Refresh();
  // A new font changes the line height, and with it the selector's width and the lines on a page.
  RefreshLineSelector();
}

void LQuorriLineBasedParentWnd::ApplyColors(const LColorScheme& colors, int userInterfaceMode) {
  ApplyEditorStyleColors(component_->DirectFunction(), component_->DirectPointer(), true, colors,
                         userInterfaceMode);
  ApplyEditorBaseColors(component_->DirectFunction(), component_->DirectPointer(), colors);
}

// Events of the buffer -----------------------------------------------------

void LQuorriLineBasedParentWnd::ShowMessage(std::u16string_view text) {
  // Without an open document there is no host to ask, so a plain message box is used.
  LQuorriDocument* document = OpenDocument();
  if (document != nullptr && document->Host() != nullptr) {
    document->Host()->Ask(text, LQuestion::Ok, LMessageIcon::Information);
    return;
  }
  wxMessageBox(ToWx(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), wxOK, this);
}

// Only an explicit Yes gives true; closing the dialog counts as No.
bool LQuorriLineBasedParentWnd::AskYesNo(std::u16string_view text) {
  LQuorriDocument* document = OpenDocument();
  if (document != nullptr && document->Host() != nullptr)
    return document->Host()->Ask(text, LQuestion::YesNo, LMessageIcon::Question) == LAnswer::Yes;
  return wxMessageBox(ToWx(text), wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                      wxYES_NO | wxICON_QUESTION, this) == wxYES;
}

// Copies the buffer's selector state into the control. Line display and segment display exclude
// each other, so one flag sets both.
void LQuorriLineBasedParentWnd::SelectorChanged() {
  if (selector_ == nullptr) return;
  const LLineSelectorState& state = buffer_.Selector();
  selector_->SetShowLines(state.showLines);
  selector_->SetShowSegmentInfo(!state.showLines);
  selector_->SetSegmentCount(state.segmentCount);
  selector_->SetSegmentInfo(state.currentSegment, state.segmentStart);
  selector_->SetLineCount(state.lineCount);
  selector_->SetFirstLine(state.firstLine, true);
  const wxString count = ToWx(buffer_.LineCountLabel());
  // Compared first, because this also runs on scrolling and a layout is needed only when the text
  // has changed.
  if (!count.empty() && count != lineCountLabel_->GetLabel()) {
    // A longer count takes more room in the row and in the selector.
    lineCountLabel_->SetLabel(count);
    LayoutEditorArea();
  }
  selector_->Update();
}

void LQuorriLineBasedParentWnd::LineIndexAdvanced() {
  // CallAfter may be used from the indexing thread: it queues the call, which then runs in the
  // user-interface thread, where the buffer's state and the controls may be touched.
  CallAfter([this] { buffer_.UpdateLineIndex(); });
}

// The first non-negative call starts the clock and clears an old stop request; later ones only
// store the percentage. The dialog itself is created and updated in DispatchWaitingMessages, so
// the work has to call that as well.
void LQuorriLineBasedParentWnd::ShowProgress(int percent) {
  if (percent < 0) {
    progressRunning_ = false;
    if (progress_ != nullptr) {
      progress_->Destroy();
      progress_ = nullptr;
    }
    return;
  }
  if (!progressRunning_) {
    progressRunning_ = true;
    stopRequested_ = false;
    progressStartMs_ = wxGetLocalTimeMillis().GetValue();
  }
  // Never the dialog's maximum while the work runs: at its maximum the
  // toolkit's progress dialog turns modal and waits for its "Close" button.
  progressPercent_ = std::clamp(percent, 0, kProgressMaximum - 1);
}

// Returns true when the user has asked to stop. The request stays set until a new run begins, so
// later calls of the same run keep returning true. Work that ends within 300 ms never shows a
// dialog.
bool LQuorriLineBasedParentWnd::DispatchWaitingMessages() {
  if (!progressRunning_) return false;
  const long long now = wxGetLocalTimeMillis().GetValue();
  // The work asks between steps of a millisecond or so: the window paints
  // and answers a few dozen times a second, and the work runs at least as
  // long between two of them.
  if (now - dispatchedMs_ < kDispatchIntervalMs) return stopRequested_;
  if (progress_ == nullptr && now - progressStartMs_ >= kProgressDelayMs) {
    // The dialog is modal to the program: while it runs the other windows
    // take no input, and its own yield keeps them painted.
    const wxString what = buffer_.IsWritingBackup() ? ToWx(kStatusWritingBackup)
                          : busy_ || buffer_.IsAwaitingLineIndex()
                              ? wxString("Reading the file...")
                              : wxString("Searching the file...");
    progress_ =
        new wxProgressDialog("Large file", what, kProgressMaximum, wxGetTopLevelParent(this),
                             wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME);
  }
  // Update returns false once the dialog's abort button has been pressed.
  if (progress_ != nullptr && !progress_->Update(progressPercent_)) stopRequested_ = true;
  // The clock is read again so that the time Update took does not count: after an update of 20 ms
  // the work still gets its full 25 ms.
  dispatchedMs_ = wxGetLocalTimeMillis().GetValue();
  return stopRequested_;
}

void LQuorriLineBasedParentWnd::EditModeChanged(bool editing) {
  UpdateButtons();
  if (!editing) LayoutEditorArea();
}

// Lines read from the file are not the user's edits, so the document must not stay marked as
// modified because of them.
void LQuorriLineBasedParentWnd::LinesLoadedFromFile() {
  if (LQuorriDocument* document = OpenDocument(); document != nullptr && editorWindow_ != nullptr)
    document->MarkUnmodified();
}

// One button both starts and saves; OnStartOrSaveEditing makes the same IsEditing test, so label
// and action agree. Visibility is changed for the cancel button only, so a start button hidden by
// the constructor stays hidden.
void LQuorriLineBasedParentWnd::UpdateButtons() {
  const bool editing = buffer_.IsEditing();
  startButton_->SetLabel(editing ? "Save changes" : "Start editing");
  startButton_->SetBackgroundColour(editing ? kSaveButtonFace : kButtonFace);
  startButton_->SetForegroundColour(kButtonText);
  startButton_->Refresh();
  cancelButton_->Show(editing);
  LayoutEditorArea();
}

// Search and edit mode -----------------------------------------------------

bool LQuorriLineBasedParentWnd::Find(std::u16string_view text, bool matchCase, bool wholeWord,
                                     bool fromCaret, bool regularExpression, bool& stopped) {
  // Set before the busy check, so that a refused search is not reported as stopped by the user.
  stopped = false;
  if (IsBusy()) return false;
  // Remembered before the search runs, so F3 can repeat a text that was not found or whose search
  // was stopped.
  findText_ = text;
  findMatchCase_ = matchCase;
  findWholeWord_ = wholeWord;
  findRegularExpression_ = regularExpression;
  wxBusyCursor wait;
  const bool found =
      buffer_.Find(text, matchCase, wholeWord, fromCaret, regularExpression, stopped);
  ShowProgress(-1);
  if (found) component_->SetFocus();
  return found;
}

// Starts an edit or saves the running one, depending on the buffer's mode. After a failed save the
// document is left untouched; the line count is refreshed in every case, as the edit may have
// changed it.
void LQuorriLineBasedParentWnd::OnStartOrSaveEditing() {
  if (IsBusy()) return;
  wxBusyCursor wait;
  if (!buffer_.IsEditing()) {
    if (!backupNoticeShown) {
      ShowMessage(kMsgBackupNotice);
      backupNoticeShown = true;
    }
    buffer_.StartEditing();
  } else if (buffer_.SaveChanges()) {
    // The file on disk is the document's own state now, not a change made
    // outside the editor.
    if (LQuorriDocument* document = OpenDocument())
      document->SetPath(std::u16string(document->Path()), true);
  }
  lineCountLabel_->SetLabel(ToWx(buffer_.LineCountLabel()));
  component_->SetFocus();
}

void LQuorriLineBasedParentWnd::OnCancelEditing() {
  if (IsBusy() || !buffer_.IsEditing()) return;
  buffer_.CancelEditing();
  component_->SetFocus();
}

// Input --------------------------------------------------------------------

void LQuorriLineBasedParentWnd::OnEncodingChanged(wxCommandEvent&) {
  const int selection = encodingBox_->GetSelection();
  // A negative index means that nothing is selected.
  if (selection < 0) return;
  wxBusyCursor wait;
  buffer_.SetCodePage(static_cast<std::uint32_t>(EncodingToCodePage(selection)));
}

// A return without Skip uses up the key; Skip lets the component handle it too.
void LQuorriLineBasedParentWnd::OnComponentKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_F3 && !event.HasAnyModifiers()) {
    // A copy, because Find writes findText_ while its parameter only views the text. If nothing
    // has been searched yet, the selected text is used.
    std::u16string text = findText_;
    if (text.empty()) buffer_.GetSelectedText(text);
    bool stopped = false;
    if (!text.empty())
      Find(text, findMatchCase_, findWholeWord_, true, findRegularExpression_, stopped);
    return;
  }
  // The component holds a window of the file's lines: its own Ctrl+Home and
  // Ctrl+End would stop at that window's ends.
  if ((key == WXK_HOME || key == WXK_END) && event.GetModifiers() == wxMOD_CONTROL &&
      !buffer_.IsSegmentMode()) {
    // If the buffer declines the jump, the key goes on to the component.
    if (key == WXK_HOME ? buffer_.GoToFileStart() : buffer_.GoToFileEnd()) return;
  }
  // In segment mode the buffer hears of these keys first, and the component still receives them
  // through Skip below.
  if (buffer_.IsSegmentMode()) {
    using Key = LLargeFileBuffer::LSegmentKey;
    switch (key) {
      case WXK_UP:
        buffer_.OnSegmentKey(Key::Up);
        break;
      case WXK_DOWN:
        buffer_.OnSegmentKey(Key::Down);
        break;
      case WXK_PAGEUP:
        buffer_.OnSegmentKey(Key::PageUp);
        break;
      case WXK_PAGEDOWN:
        buffer_.OnSegmentKey(Key::PageDown);
        break;
      default:
        break;
    }
  }
  event.Skip();
}

void LQuorriLineBasedParentWnd::OnUpdateUI(wxStyledTextEvent& event) {
  const int updated = event.GetUpdated();
  if ((updated & wxSTC_UPDATE_V_SCROLL) && !buffer_.IsSegmentMode()) buffer_.OnViewScrolled();
  if (updated & (wxSTC_UPDATE_CONTENT | wxSTC_UPDATE_SELECTION)) {
    // The control reports while it paints, and drawing the status bar then
    // would paint inside that paint: the status follows after it.
    CallAfter([this] {
      // Tested when the queued call runs, not when it is queued, as the document may have been
      // closed in between.
      if (editorWindow_ != nullptr && editorWindow_->Events() != nullptr && OpenDocument())
        editorWindow_->Events()->ShowCaretStatus(buffer_.GetStatusText());
    });
    if (EditorLexerOf(component_->DirectFunction(), component_->DirectPointer()) ==
        kJSONLexerLanguage) {
      // Removes the previous highlight first, so that none remains once the caret has left a
      // brace.
      Call(sci::kBraceHighlight, static_cast<std::uintptr_t>(-1), -1);
      const std::intptr_t caret = Call(sci::kGetCurrentPos);
      // Looks at the character just after the caret: in {"a":1} a caret at 0 highlights positions
      // 0 and 6, while a caret at 7, behind the closing brace, highlights nothing.
      const char c = static_cast<char>(Call(sci::kGetCharAt, static_cast<std::uintptr_t>(caret)));
      if (c == '[' || c == ']' || c == '{' || c == '}') {
        const std::intptr_t partner = Call(sci::kBraceMatch, static_cast<std::uintptr_t>(caret));
        // A negative partner means that the brace has no match, and nothing is highlighted.
        if (partner >= 0) Call(sci::kBraceHighlight, static_cast<std::uintptr_t>(caret), partner);
      }
    }
  }
  event.Skip();
}

// The component also reaches its save point when the user undoes every change since then, so undo
// alone can clear the modified mark.
void LQuorriLineBasedParentWnd::OnSavePoint(wxStyledTextEvent& event) {
  LQuorriDocument* document = OpenDocument();
  if (document != nullptr && editorWindow_ != nullptr) {
    if (event.GetEventType() == wxEVT_STC_SAVEPOINTREACHED)
      document->MarkUnmodified();
    else
      document->MarkModified();
  }
  event.Skip();
}

void LQuorriLineBasedParentWnd::OnZoom(wxStyledTextEvent& event) {
  RefreshLineSelector();
  event.Skip();
}

void LQuorriLineBasedParentWnd::OnCharAdded(wxStyledTextEvent& event) {
  if (event.GetKey() == '\n' || event.GetKey() == '\r') buffer_.IndentNewLine();
  event.Skip();
}

void LQuorriLineBasedParentWnd::OnContextMenu(wxContextMenuEvent& event) {
  LEditorWindowEvents* events = editorWindow_ ? editorWindow_->Events() : nullptr;
  if (events == nullptr) return;
  wxMenu menu;
  AppendEditorContextMenu(menu);
  wxPoint point = event.GetPosition();
  // A menu opened from the keyboard carries no position, so the mouse position is used.
  if (point == wxDefaultPosition) point = wxGetMousePosition();
  events->ShowContextMenu(menu, point);
}

// Focus in the component makes its document the editor window's active one. Skip is needed so that
// the component handles the focus itself, for instance to show its caret.
void LQuorriLineBasedParentWnd::OnComponentFocus(wxFocusEvent& event) {
  if (LQuorriDocument* document = OpenDocument(); document != nullptr && editorWindow_ != nullptr)
    editorWindow_->ActivateDocument(document, false);
  event.Skip();
}
