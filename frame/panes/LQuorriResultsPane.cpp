/*
 * Shows check results and fixes in a results window under a toolbar whose four buttons show counts
 * and toggle filters. The presenter keeps the source sets and the filter flags and derives the
 * displayed list, which the window only borrows. A new set or a flipped flag therefore goes the
 * same way: empty the window, rebuild the list, lend it again, refill the rows and refresh the
 * counts. Fixes that arrive later take a shorter path that edits single rows. Pane menu commands
 * not handled here go on to the filler interface.
 */
#include "frame/panes/LQuorriResultsPane.h"

#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>

#include "commands/FrameCommands.h"
#include "foundation/StringConvert.h"
#include "frame/LookRules.h"
#include "frame/UIRoutines.h"
#include "frame/panes/LReportCtrlValidatorWndParentInterface.h"

namespace {

// The order sets the toolbar order and also indexes the colours and glyphs in CountButtonBitmap,
// so the three arrays must stay aligned.
constexpr int kCountButtons[] = {kCmdResultsShowErrors, kCmdResultsShowWarnings,
                                 kCmdResultsShowMessages, kCmdResultsShowFixes};

wxString ToWx(const std::u16string& text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

wxColour ToWxColour(LRGB c) {
  return wxColour(c.r, c.g, c.b);
}

// The image of a count button: the severity image of its kind.
wxBitmap CountButtonBitmap(int command) {
  const LRGB fills[] = {{208, 40, 40}, {230, 160, 20}, {40, 110, 200}, {130, 70, 190}};
  const char* glyphs[] = {"!", "!", "i", "+"};
  // The search stops at 3, so the last command needs no match of its own and an unlisted one would
  // get the last image too.
  int k = 0;
  while (k < 3 && kCountButtons[k] != command) ++k;
  wxBitmap bitmap(16, 16, 32);
  bitmap.UseAlpha();
  wxMemoryDC dc(bitmap);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(255, 255, 255, 0)));
  dc.DrawRectangle(0, 0, 16, 16);
  dc.SetBrush(wxBrush(ToWxColour(fills[k])));
  dc.DrawEllipse(1, 1, 14, 14);
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetWeight(wxFONTWEIGHT_BOLD);
  font.SetPixelSize(wxSize(0, 11));
  dc.SetFont(font);
  dc.SetTextForeground(*wxWHITE);
  const wxString glyph = wxString::FromUTF8(glyphs[k]);
  const wxSize extent = dc.GetTextExtent(glyph);
  dc.DrawText(glyph, (16 - extent.x) / 2, (16 - extent.y) / 2);
  // The bitmap has to be released from the memory DC before it is used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

void WriteSystemClipboard(const std::u16string& text) {
  if (!text.empty()) {
    SetClipboardText(text);
    return;
  }
  // The copy failed: the clipboard is left empty rather than stale.
  wxClipboardLocker locker;
  // The locker is tested through its operator!, so the double negation asks whether the clipboard
  // was really opened.
  if (!!locker) wxTheClipboard->Clear();
}

LColorRef ToColorRef(const wxColour& c) {
  return RGBColor(c.Red(), c.Green(), c.Blue());
}

}  // namespace

// Gives the font scale as a numerator over 96, growing at two thirds of the rate of the DPI and
// capped at 240 DPI. 96 gives 96 (unchanged), 144 gives 96 + 96 / 3 = 128, and 240 or more gives
// 192, which doubles the font.
int LQuorriResultsPane::FontScaleNumerator(int dpi) {
  return 96 + (2 * (std::min(dpi, 240) - 96)) / 3;
}

LQuorriResultsPane::LQuorriResultsPane(wxWindow* parent, int windowId,
                                       const std::u16string& caption, bool darkLook,
                                       const wxFont& uiFont)
    : LQuorriDockPane(parent, windowId, caption),
      uiFont_(uiFont),
      clipboard_(&WriteSystemClipboard) {
  SetBackgroundColour(*wxWHITE);

  toolbar_ = new wxAuiToolBar(this, ToToolkitId(kToolbarId), wxDefaultPosition, wxDefaultSize,
                              wxAUI_TB_HORZ_TEXT | wxAUI_TB_PLAIN_BACKGROUND);
  toolbar_->SetToolBitmapSize(wxSize(16, 16));
  for (int command : kCountButtons) {
    if (command != kCountButtons[0]) toolbar_->AddSeparator();
    toolbar_->AddTool(ToToolkitId(command), ToWx(presenter_.CountLabel(command)),
                      CountButtonBitmap(command), wxString(), wxITEM_CHECK);
  }
  toolbar_->Realize();
  for (int command : kCountButtons) {
    toolbar_->Bind(wxEVT_TOOL, &LQuorriResultsPane::OnTool, this, ToToolkitId(command));
    toolbar_->Bind(wxEVT_UPDATE_UI, &LQuorriResultsPane::OnUpdateTool, this, ToToolkitId(command));
  }

  validatorWnd_ = new LReportCtrlValidatorWnd(nullptr, 0);
  validatorWnd_->SetResultsList(&presenter_.DisplayedList());
  validatorWnd_->Create(this, kValidatorWindowId, wxRect(0, 0, 200, 100));
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const LRGB windowRgb{window.Red(), window.Green(), window.Blue()};
  const wxColour barLight =
      ToWxColour(darkLook ? LDarkLook::BarLight : LightBarBackground(windowRgb));
  CReportCtrl* results = validatorWnd_->GetResultsReportCtrl();
  results->BackColor = ToColorRef(window);
  results->InactiveSelectedBackColor = ToColorRef(barLight);
  results->TextColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  results->FaceColor = ToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  LReportCtrlValidatorWnd::LColours& colours = validatorWnd_->Colours();
  colours.window = window;
  colours.face = barLight;
  colours.buttonText = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  colours.hoverText = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
  colours.buttonFace = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
  colours.hoverButtonFace = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);

  // Needs the window created above, because it reaches into both of its grids.
  UpdateFonts();
  // The handlers are bound last since the size and DPI handlers use the toolbar and the results
  // window without checking for null.
  Bind(wxEVT_SIZE, &LQuorriResultsPane::OnSize, this);
  Bind(wxEVT_DPI_CHANGED, &LQuorriResultsPane::OnDpiChanged, this);
  Bind(wxEVT_CONTEXT_MENU, &LQuorriResultsPane::OnContextMenu, this);
}

LQuorriResultsPane::~LQuorriResultsPane() {
  // The results window lends the shown sets until it is gone.
  if (validatorWnd_) validatorWnd_->ClearAll();
}

int LQuorriResultsPane::WindowDpi() const {
  const int dpi = GetDPI().x;
  return dpi > 0 ? dpi : 96;
}

// Derives the font from uiFont_ each time, not from font_, so repeated DPI changes don't add up.
// Column widths follow the full DPI ratio while the font uses the damped one: at 144 DPI an
// 80-pixel column becomes 120, but a 12-pixel font becomes 12 * 128 / 96 = 16.
void LQuorriResultsPane::UpdateFonts() {
  const int dpi = WindowDpi();
  const int numerator = FontScaleNumerator(dpi);
  wxFont font = uiFont_;
  if (!font.IsOk()) font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  const int height = font.GetPixelSize().y;
  if (height != 0) font.SetPixelSize(wxSize(0, height * numerator / 96));
  font_ = font;
  // This setting is static, so it is not tied to this pane's window alone.
  LReportCtrlValidatorWnd::SetResultsFont(font_);
  fontDpi_ = dpi;
  auto scaled = [dpi](int value) { return value * dpi / 96; };
  if (CReportCtrl* results = validatorWnd_->GetResultsReportCtrl()) {
    results->SetFont(font_);
    results->SetColumnWidth(2, scaled(80));
    results->SetColumnWidth(3, scaled(80));
    results->SetColumnWidth(4, scaled(160));
  }
  if (CReportCtrl* files = validatorWnd_->GetFilesReportCtrl()) {
    files->SetFont(font_);
    files->SetColumnWidth(1, scaled(100));
    files->SetColumnWidth(2, scaled(80));
    files->SetColumnWidth(3, scaled(120));
  }
}

void LQuorriResultsPane::Relayout() {
  const wxSize client = GetClientSize();
  const int h = toolbar_->GetBestSize().y;
  toolbar_->SetSize(0, 0, client.x, h);
  // One pixel stays free below the toolbar; a pane lower than the toolbar gives the list height 0
  // instead of a negative one.
  validatorWnd_->SetSize(0, h + 1, client.x, std::max(client.y - h - 1, 0));
}

void LQuorriResultsPane::OnSize(wxSizeEvent& event) {
  // Catches a DPI change that shows up with a resize; comparing with fontDpi_ spares ordinary
  // resizes the font work.
  if (WindowDpi() != fontDpi_) UpdateFonts();
  Relayout();
  event.Skip();
}

void LQuorriResultsPane::OnDpiChanged(wxDPIChangedEvent& event) {
  UpdateFonts();
  Relayout();
  Refresh();
  event.Skip();
}

void LQuorriResultsPane::ShowResults(std::shared_ptr<const LValidateResults> results,
                                     std::shared_ptr<const LValidateResults> fixes,
                                     int displayLimit,
                                     LReportCtrlValidatorWndParentInterface* filler, bool focus) {
  // Kept as a plain pointer for the pane menu, and handed to the window below as well, so the
  // filler must stay alive until another call replaces it.
  fillerInterface = filler;
  if (!results && !fixes) {
    ClearResults();
  } else {
    // The window lets go of the shown rows before their sets may go.
    validatorWnd_->ClearAll();
    presenter_.displayLimit = displayLimit;
    presenter_.sourceResults = std::move(results);
    presenter_.fixResults = std::move(fixes);
    RefreshResults(focus);
  }
  validatorWnd_->SetParentInterface(filler);
}

void LQuorriResultsPane::RefreshResults(bool focus) {
  // The window lets go of the old sets before they are deleted.
  validatorWnd_->ClearAll();
  presenter_.RebuildDisplay();
  validatorWnd_->SetResultsList(&presenter_.DisplayedList());
  validatorWnd_->UpdateFilesList(false, focus);
  UpdateCountButtons();
  // Refresh only marks the toolbar as dirty; Update paints the new counts at once.
  toolbar_->Refresh();
  toolbar_->Update();
}

void LQuorriResultsPane::ClearResults() {
  validatorWnd_->ClearAll();
  presenter_.Clear();
  validatorWnd_->SetResultsList(&presenter_.DisplayedList());
  UpdateCountButtons();
}

// Applies a new set of fixes row by row instead of refilling the grid, so rows of other findings
// stay as they are. The presenter reports which finding indexes left and joined the shown set, and
// whether that set had to be made first, in which case the window needs the list again.
void LQuorriResultsPane::ShowFixes(std::shared_ptr<const LValidateResults> fixes) {
  const LResultsPanePresenter::LFixesChange change = presenter_.ShowFixes(std::move(fixes));
  if (change.madeShownSet) validatorWnd_->SetResultsList(&presenter_.DisplayedList());
  CReportCtrl* grid = validatorWnd_->GetResultsReportCtrl();
  // Runs from the last row up because a deletion shifts the rows below it: going down, deleting
  // row 2 would move row 3 into its place and skip it.
  for (int item = grid->GetItemCount() - 1; item >= 0; --item) {
    const long data = ResultsRowData(*grid, item);
    // Negative row data is ruled out before the cast, which would turn -1 into 4294967295.
    if (data >= 0 && std::find(change.removed.begin(), change.removed.end(),
                               static_cast<std::uint32_t>(data)) != change.removed.end())
      grid->DeleteItem(item);
  }
  // The added indexes refer to one set, so rows are added only when exactly one is displayed; an
  // index without a finding is passed over.
  if (presenter_.DisplayedList().size() == 1) {
    const LValidateResults& shown = *presenter_.DisplayedList().front();
    for (std::uint32_t index : change.added)
      if (LValidateResultRef finding = shown.GetAt(index))
        validatorWnd_->GetReportOutput().AddResultRow(*finding, index);
  }
  UpdateCountButtons();
}

void LQuorriResultsPane::UpdateCountButtons() {
  for (int command : kCountButtons)
    toolbar_->SetToolLabel(ToToolkitId(command), ToWx(presenter_.CountLabel(command)));
  // New labels can change the tool sizes, so the toolbar is realized again and the pane laid out
  // from its new best height.
  toolbar_->Realize();
  Relayout();
}

void LQuorriResultsPane::CopyResultsAsXML() {
  presenter_.CopyResultsAsXML(clipboard_);
}

void LQuorriResultsPane::OnTool(wxCommandEvent& event) {
  bool* flag = presenter_.FilterFlag(FromToolkitId(event.GetId()));
  // A command without a filter flag is skipped so that other handlers can still get it.
  if (!flag) {
    event.Skip();
    return;
  }
  *flag = !*flag;
  RefreshResults(false);
}

void LQuorriResultsPane::OnUpdateTool(wxUpdateUIEvent& event) {
  bool* flag = presenter_.FilterFlag(FromToolkitId(event.GetId()));
  if (!flag) {
    event.Skip();
    return;
  }
  // The tick is read from the presenter's flag, so the button and the filter can't drift apart.
  event.Check(*flag);
  event.Enable(presenter_.HasDisplayed());
}

void LQuorriResultsPane::OnPaneMenuCommand(int command) {
  switch (command) {
    case kCmdResultsCopyAsXML:
      CopyResultsAsXML();
      return;
    case kCmdResultsClear:
      // The pane is already empty when the filler hears of it.
      ClearResults();
      if (fillerInterface) fillerInterface->OnResultsCleared();
      return;
    default:
      if (fillerInterface) fillerInterface->OnResultsCommand(command);
      return;
  }
}

void LQuorriResultsPane::ShowPaneMenu(const wxPoint& where) {
  wxMenu menu;
  menu.Append(ToToolkitId(kCmdResultsCopyAsXML), "Copy results to clipboard");
  menu.Append(ToToolkitId(kCmdResultsClear), "Clear results");
  const bool any = presenter_.HasDisplayed();
  menu.Enable(ToToolkitId(kCmdResultsCopyAsXML), any);
  menu.Enable(ToToolkitId(kCmdResultsClear), any);
  // Returns the chosen id instead of sending a menu event, and wxID_NONE when the menu is
  // dismissed, so the command is dispatched by hand.
  const int chosen = GetPopupMenuSelectionFromUser(menu, where);
  if (chosen != wxID_NONE) OnPaneMenuCommand(FromToolkitId(chosen));
}

void LQuorriResultsPane::OnContextMenu(wxContextMenuEvent& event) {
  const wxPoint position = event.GetPosition();
  // A menu opened from the keyboard has no mouse position and appears at the pane's top left
  // corner; otherwise the screen position becomes the client position that ShowPaneMenu expects.
  ShowPaneMenu(position == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(position));
}
