/*
 * Builds the search form by hand, keeps its layout in step with the pane's width and font, and
 * turns clicks and Enter into menu-style commands for commandTarget_. The constructor creates the
 * controls and the history popup before it binds handlers, because the handlers use both without
 * testing for null. Typing takes two paths: OnFindKey opens the popup after a key, and OnFindText
 * refilters it when the text changes; both go through ShowHistory. A chosen entry comes back
 * through OnSuggestionChosen and only fills the box. Without a command target the buttons do
 * nothing.
 */
#include "frame/panes/LQuorriFindReplacePane.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "commands/CommandIds.h"
#include "dialogs/controls/LSuggestionsBox.h"
#include "dialogs/controls/WxText.h"
#include "frame/LMainFrameHost.h"

namespace {

// The constructor gives each of these ids a click handler and a state query, so a further command
// button needs an entry here as well as a case in CommandButton.
constexpr int kButtonCommands[] = {kCmdFindButton, kCmdFindNextButton, kCmdReplaceButton,
                                   kCmdReplaceAllButton};

// Measures with the font passed in, not the window's own, so that Relayout can size rows for
// controls whose fonts differ from the pane's.
int TextHeight(const wxWindow& window, const wxFont& font) {
  int width = 0, height = 0;
  window.GetTextExtent("Xg", &width, &height, nullptr, nullptr, &font);
  return height;
}

}  // namespace

LQuorriFindReplacePane::LQuorriFindReplacePane(wxWindow* parent, int windowId,
                                               const std::u16string& caption,
                                               const LSharedFonts& fonts)
    : LQuorriDockPane(parent, windowId, caption) {
  // The controls scroll when the pane is lower than they are.
  content_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
  // A horizontal rate of 0 rules out sideways scrolling; Relayout fits the width instead.
  content_->SetScrollRate(0, FromDIP(8));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(content_, 1, wxEXPAND);
  SetSizer(sizer);
  wxWindow* const area = content_;
  findLabel_ = new wxStaticText(area, wxID_ANY, "Find what:");
  findEdit_ = new wxTextCtrl(area, kFindEditId, "", wxDefaultPosition, wxDefaultSize,
                             wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
  // This limits what the user can enter. SetFindText cuts its text itself, since the limit does
  // not cover values set by the program.
  findEdit_->SetMaxLength(kMaxTextLength);
  findButton_ = new wxButton(area, ToToolkitId(kCmdFindButton), "Find");
  findNextButton_ = new wxButton(area, ToToolkitId(kCmdFindNextButton), "Find next");
  replaceLabel_ = new wxStaticText(area, wxID_ANY, "Replace with:");
  replaceEdit_ =
      new wxTextCtrl(area, kReplaceEditId, "", wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
  replaceEdit_->SetMaxLength(kMaxTextLength);
  replaceButton_ = new wxButton(area, ToToolkitId(kCmdReplaceButton), "Replace");
  replaceAllButton_ = new wxButton(area, ToToolkitId(kCmdReplaceAllButton), "Replace All");
  matchCase_ = new wxCheckBox(area, kMatchCaseId, "Match case");
  wholeWord_ = new wxCheckBox(area, kWholeWordId, "Match whole word");
  regularExpression_ = new wxCheckBox(area, kRegularExpressionId, "Use Regular Expression");
  // The fonts must be set before the Relayout call at the end, which measures them. The two edit
  // boxes are left out here because they take the medium font below.
  for (wxWindow* w : std::initializer_list<wxWindow*>{
           findLabel_, findButton_, findNextButton_, replaceLabel_, replaceButton_,
           replaceAllButton_, matchCase_, wholeWord_, regularExpression_})
    if (fonts.SmallDialog.IsOk()) w->SetFont(fonts.SmallDialog);
  if (fonts.MediumDialog.IsOk()) {
    findEdit_->SetFont(fonts.MediumDialog);
    replaceEdit_->SetFont(fonts.MediumDialog);
  }
  // The popup belongs to the pane rather than to the scrolled area, so Relayout leaves it alone
  // and ShowHistory places it.
  history_ = new LSuggestionsBox(this);
  history_->Hide();

  for (int command : kButtonCommands) {
    Bind(
        wxEVT_BUTTON, [this, command](wxCommandEvent&) { RaiseCommand(command); },
        ToToolkitId(command));
    // The command target decides the states, as for menu items; a floating
    // pane's events would not reach it by themselves.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
          // The target writes its answer into this same event object, from which the toolkit then
          // updates the button.
          if (commandTarget_ != nullptr) commandTarget_->ProcessEvent(event);
        },
        ToToolkitId(command));
  }
  findEdit_->Bind(wxEVT_KEY_DOWN, &LQuorriFindReplacePane::OnFindKey, this);
  findEdit_->Bind(wxEVT_TEXT, &LQuorriFindReplacePane::OnFindText, this);
  // With the popup open and a row selected, Enter takes that row without searching, and a second
  // Enter starts the search. With the popup open and the box empty, Enter does nothing.
  findEdit_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    if (history_->IsShown()) {
      if (history_->List().SelectedRow() >= 0 && history_->List().AcceptSelection()) return;
      if (findEdit_->GetValue().empty()) return;
      HideHistory();
    }
    RaiseCommand(kCmdFindButton);
  });
  findEdit_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    HideHistory();
  });
  // Bound to the scrolled area because its client width drives Relayout. The popup is hidden
  // first, since it was placed from the old position of the search box.
  content_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    HideHistory();
    Relayout();
  });
  Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent& event) {
    event.Skip();
    HideHistory();
    Relayout();
    Refresh();
  });
  Relayout();
}

LQuorriFindReplacePane::~LQuorriFindReplacePane() = default;

// Lays out two columns: fields on the left, buttons of fixed width B on the right. At 100% scaling
// and a width of 300, X is 300 - 92 - 6 = 202 and fieldWidth is 202 - 4 - 6 = 192, so the fields
// end at 198, one gap before the buttons.
void LQuorriFindReplacePane::Relayout() {
  if (content_ == nullptr || findEdit_ == nullptr || findButton_ == nullptr) return;
  const int width = content_->GetClientSize().x;
  if (width <= 0) return;
  const int M = FromDIP(6), G = FromDIP(4), g = FromDIP(2), B = FromDIP(92);
  const int dialogText = TextHeight(*this, findLabel_->GetFont());
  const int mediumText = TextHeight(*this, findEdit_->GetFont());
  // Row heights are minimums that grow with the font. A dialog text height of 15 gives a label of
  // max(16, 19) = 19 and a check box of max(18, 21) = 21 pixels at 100% scaling.
  const int L = std::max(FromDIP(16), dialogText + 4);
  const int E = std::max(FromDIP(24), mediumText + 8);
  const int K = std::max(FromDIP(18), dialogText + 6);
  const int X = std::max(M, width - B - M);
  const int fieldWidth = std::max(FromDIP(70), X - G - M);

  // Places in the scrolled area, whatever part of it is shown.
  auto place = [this](wxWindow* window, int x, int y, int w, int h) {
    // Converts a place in the whole form to one in the visible part: scrolled down by 40 pixels, a
    // control at y 100 goes to 60. Without this, a resize while scrolled would shift the controls.
    const wxPoint at = content_->CalcScrolledPosition(wxPoint(x, y));
    window->SetSize(at.x, at.y, w, h);
  };
  place(findLabel_, M, M, fieldWidth, L);
  const int y1 = M + L + g;
  place(findEdit_, M, y1, fieldWidth, E);
  place(findButton_, X, y1, B, E);
  place(findNextButton_, X, y1 + E + G, B, E);
  const int replaceLabelTop = y1 + E + G + E + g;
  place(replaceLabel_, M, replaceLabelTop, fieldWidth, L);
  const int y2 = replaceLabelTop + L + g;
  place(replaceEdit_, M, y2, fieldWidth, E);
  place(replaceButton_, X, y2, B, E);
  place(replaceAllButton_, X, y2 + E + G, B, E);
  // Leaves room for the two stacked buttons beside the replacement box before the check boxes
  // start.
  const int y3 = y2 + 2 * (E + G);
  place(matchCase_, M, y3, fieldWidth, K);
  place(wholeWord_, M, y3 + K + G, fieldWidth, K);
  place(regularExpression_, M, y3 + 2 * (K + G), fieldWidth, K);
  // The virtual width equals the client width; the height is the bottom of the last check box plus
  // the margin, which decides when the scroll bar is needed.
  content_->SetVirtualSize(width, y3 + 3 * K + 2 * G + M);
}

void LQuorriFindReplacePane::GetSearchOptions(LSearchOptions& options) const {
  options.findText = FromWx(findEdit_->GetValue());
  options.replaceText = FromWx(replaceEdit_->GetValue());
  options.matchCase = matchCase_->GetValue();
  options.wholeWord = wholeWord_->GetValue();
  options.regularExpression = regularExpression_->GetValue();
}

// ChangeValue sends no text event, so OnFindText does not run and the popup and its filter stay as
// they are. Text beyond kMaxTextLength UTF-16 units is dropped.
void LQuorriFindReplacePane::SetFindText(const std::u16string& text) {
  findEdit_->ChangeValue(ToWx(text.substr(0, kMaxTextLength)));
}

void LQuorriFindReplacePane::FocusFindText() {
  findEdit_->SetFocus();
  findEdit_->SelectAll();
}

// The size counts UTF-16 units, so a single character stored as a surrogate pair passes the test.
void LQuorriFindReplacePane::AddToHistory(const std::u16string& text) {
  if (text.size() > 1) history_->List().AddItem(text, true);
}

void LQuorriFindReplacePane::HideHistory() {
  if (history_ != nullptr && history_->IsShown()) history_->Hide();
}

bool LQuorriFindReplacePane::IsHistoryShown() const {
  return history_ != nullptr && history_->IsShown();
}

const LSuggestionsList& LQuorriFindReplacePane::History() const {
  return history_->List();
}

// Works with the filter text set last, so callers call SetFilterText first. When nothing matches,
// it closes the popup instead of showing an empty one.
void LQuorriFindReplacePane::ShowHistory() {
  LSuggestionsList& list = history_->List();
  list.ApplyFilter();
  if (!list.HasVisibleItems()) {
    HideHistory();
    return;
  }
  list.SetCallback(this);
  // Enter and Tab accept a row when one is selected, so a newly opened list starts without a
  // selection and Enter searches for the typed text.
  list.ClearSelection();
  const wxRect box = findEdit_->GetScreenRect();
  history_->SetPosition(wxPoint(box.GetLeft(), box.GetBottom() + FromDIP(2)));
  history_->SetSize(box.GetWidth(), FromDIP(20));
  history_->SetMaxWidth(box.GetWidth());
  history_->AdjustSize();
  history_->Show();
  history_->Raise();
  history_->Refresh();
}

// ChangeValue raises no text event; with SetValue, OnFindText would run and filter the history by
// the chosen text. No search starts here.
void LQuorriFindReplacePane::OnSuggestionChosen(const LSuggestionEntry& entry) {
  HideHistory();
  findEdit_->ChangeValue(ToWx(entry.text));
  findEdit_->SelectAll();
  findEdit_->ShowPosition(findEdit_->GetLastPosition());
}

// Returning without Skip swallows the key, so the arrows move through the popup and not the caret.
// Tab with no row to accept falls through to Skip and does its usual work.
void LQuorriFindReplacePane::OnFindKey(wxKeyEvent& event) {
  LSuggestionsList& list = history_->List();
  const int key = event.GetKeyCode();
  if (history_->IsShown()) {
    if (key == WXK_ESCAPE) {
      HideHistory();
      return;
    }
    if (key == WXK_TAB && list.SelectedRow() >= 0 && list.AcceptSelection()) return;
    if (key == WXK_DOWN || key == WXK_UP) {
      if (key == WXK_DOWN)
        list.SelectNext();
      else
        list.SelectPrevious();
      history_->Refresh();
      return;
    }
  } else if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_TAB && key != WXK_ESCAPE &&
             !event.HasModifiers()) {
    // Typing opens the history when it holds matching texts.
    CallAfter([this] {
      // A key-down event arrives before the character is in the box, so the filter is read later,
      // from the changed text. By then the focus may have moved away, and the popup must not open.
      if (findEdit_->HasFocus()) {
        history_->List().SetFilterText(FromWx(findEdit_->GetValue()));
        ShowHistory();
      }
    });
  }
  event.Skip();
}

// Refilters on any change but reopens the popup only if it was already open; opening it for the
// first time is left to OnFindKey.
void LQuorriFindReplacePane::OnFindText(wxCommandEvent& event) {
  event.Skip();
  const bool shown = history_->IsShown();
  HideHistory();
  history_->List().SetFilterText(FromWx(findEdit_->GetValue()));
  if (shown) ShowHistory();
}

// Sends a menu event even though a button was pressed, so the target can treat both alike.
// ProcessEvent is synchronous: the command has run when this returns.
void LQuorriFindReplacePane::RaiseCommand(int command) {
  if (commandTarget_ == nullptr) return;
  wxCommandEvent event(wxEVT_MENU, ToToolkitId(command));
  event.SetEventObject(this);
  commandTarget_->ProcessEvent(event);
}

void LQuorriFindReplacePane::EnableControls(bool enable) {
  for (wxWindow* w : std::initializer_list<wxWindow*>{findEdit_, replaceEdit_, matchCase_,
                                                      wholeWord_, regularExpression_, findButton_,
                                                      replaceButton_, replaceAllButton_})
    w->Enable(enable);
}

// Must be followed by EndLargeFileSearch, which restores the caption and the controls. Clearing
// stopRequested_ keeps an old request from ending the new search. "Stop find" still raises the
// same command id, so its receiver has to check IsLargeFileSearchRunning.
void LQuorriFindReplacePane::BeginLargeFileSearch() {
  searchRunning_ = true;
  stopRequested_ = false;
  findNextButton_->SetLabel("Stop find");
  EnableControls(false);
}

void LQuorriFindReplacePane::EndLargeFileSearch() {
  searchRunning_ = false;
  stopRequested_ = false;
  findNextButton_->SetLabel("Find next");
  EnableControls(true);
}

wxButton* LQuorriFindReplacePane::CommandButton(int command) const {
  switch (command) {
    case kCmdFindButton:
      return findButton_;
    case kCmdFindNextButton:
      return findNextButton_;
    case kCmdReplaceButton:
      return replaceButton_;
    case kCmdReplaceAllButton:
      return replaceAllButton_;
    default:
      return nullptr;
  }
}
