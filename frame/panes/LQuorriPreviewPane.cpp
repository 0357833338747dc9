/*
 * Shows one preview at a time, in a browser or in a read-only text control that fills the same
 * area below the toolbar. Documents register an entry first; ShowPreview then looks it up, lets
 * DecidePreview choose between page, file text and stored text, and makes the matching view
 * visible. The browser reports its status through a callback, which can replace a placeholder
 * message with the page or an error text. ShowPreview, that callback and the toolbar share
 * current_ and mode_, so a document has to be forgotten before it is destroyed.
 */
#include "frame/panes/LQuorriPreviewPane.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/webview.h>

#include "commands/CommandIds.h"
#include "dialogs/controls/WxText.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/views/EditorStyles.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFontSetting.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
#include "frame/panes/LQuorriWebViewHost.h"

namespace {

// The sample-data mark, 0x00BBGGRR, when the colour table has none.
constexpr std::uint32_t kSampleMarkDefaultColor = 0x113D6F;

// The lowest byte is red, so 0x113D6F gives red 0x6F, green 0x3D and blue 0x11; the top byte is
// ignored.
wxColour FromColorRef(std::uint32_t color) {
  return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

LQuorriPreviewPane::LQuorriPreviewPane(wxWindow* parent, int windowId,
                                       const std::u16string& caption, LColorScheme& colors,
                                       LAppOptions& settings, LQuorriDocumentHost* documents)
    : LQuorriDockPane(parent, windowId, caption),
      colors_(colors),
      settings_(settings),
      documents_(documents),
      browser_(std::make_unique<LQuorriWebViewHost>()) {
  SetBackgroundColour(*wxWHITE);
  // The bar is a row of buttons: real widgets, which the keyboard reaches too.
  toolbar_ = new wxPanel(this, ToToolkitId(kToolbarId));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto add = [&](wxAnyButton* button, const char* tip) {
    button->SetToolTip(tip);
    row->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
  };
  refreshButton_ = new wxButton(toolbar_, ToToolkitId(kCmdRefreshPreview), "Refresh",
                                wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  add(refreshButton_, "Refresh preview window.");
  row->AddSpacer(8);
  htmlButton_ = new wxToggleButton(toolbar_, ToToolkitId(kCmdPreviewAsHTML), "Show as HTML",
                                   wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  add(htmlButton_, "Show preview as HTML.");
  textButton_ = new wxToggleButton(toolbar_, ToToolkitId(kCmdPreviewAsText), "Show as text",
                                   wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  add(textButton_, "Show preview as plain text.");
  toolbar_->SetSizerAndFit(row);
  refreshButton_->Bind(wxEVT_BUTTON, &LQuorriPreviewPane::OnTool, this);
  htmlButton_->Bind(wxEVT_TOGGLEBUTTON, &LQuorriPreviewPane::OnTool, this);
  textButton_->Bind(wxEVT_TOGGLEBUTTON, &LQuorriPreviewPane::OnTool, this);
  ShowModeButtons();

  text_ =
      new LQuorriStyledTextCtrl(this, kTextId, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME);
  component_.Attach(text_->DirectFunction(), text_->DirectPointer());
  text_->SetCodePage(wxSTC_CP_UTF8);
  text_->SetWrapMode(wxSTC_WRAP_WORD);
  text_->SetWrapVisualFlags(wxSTC_WRAPVISUALFLAG_MARGIN);
  text_->SetMarginWidth(0, 40);
  text_->SetMarginWidth(1, 0);
  text_->SetUseHorizontalScrollBar(false);
  text_->IndicatorSetStyle(kIndicatorSampleData, wxSTC_INDIC_STRAIGHTBOX);
  text_->IndicatorSetAlpha(kIndicatorSampleData, 60);
  text_->IndicatorSetOutlineAlpha(kIndicatorSampleData, 100);
  text_->IndicatorSetForeground(
      kIndicatorSampleData,
      FromColorRef(SchemeColor(colors_, u"color_json_sample_data_indic", kSampleMarkDefaultColor)));
  text_->SetTabWidth(settings_.TextViewTabWidth > 0 ? settings_.TextViewTabWidth : 4);
  text_->SetReadOnly(true);
  text_->Hide();

  Bind(wxEVT_SIZE, &LQuorriPreviewPane::OnSize, this);
  // The callback keeps `this` and works on text_, so the browser is created after the controls. A
  // status that arrives while current_ is null changes nothing.
  browser_->Create(this, [this](bool ready, std::int32_t code) { OnBrowserStatus(ready, code); });
}

LQuorriPreviewPane::~LQuorriPreviewPane() {
  browser_->Close();
}

// Trailing slashes of both kinds are dropped before the name is added, so "/home/cfg//" gives
// "/home/cfg/Preview".
void LQuorriPreviewPane::SetPreviewFolder(const std::u16string& settingsFolder) {
  std::u16string folder = settingsFolder;
  while (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
  folder += u"/Preview";
  if (!PathExists(folder)) CreateFolderPath(folder);
  entries_.SetFolder(folder);
}

void LQuorriPreviewPane::SetEditorFont(const LFontSetting& font) {
  if (font.Name.empty() || font.Size <= 0) return;
  const wxString face = ToWx(font.Name);
  for (int style = 0; style < 128; ++style) {
    text_->StyleSetFaceName(style, face);
    text_->StyleSetSize(style, font.Size);
  }
}

void LQuorriPreviewPane::RegisterPreview(const LQuorriDocument& document, std::u16string& path,
                                         LPreviewEntry& entry) {
  entries_.Register(&document, path, entry);
}

// Starts one pixel below the toolbar: with a bar 28 high, a client area of 300 by 200 leaves 171
// pixels from y 29. A pane lower than its bar gives height 0, not a negative one.
wxRect LQuorriPreviewPane::ContentRect() const {
  const wxSize client = GetClientSize();
  const int top = toolbar_->GetSize().y + 1;
  return wxRect(0, top, client.x, std::max(client.y - top, 0));
}

void LQuorriPreviewPane::PlaceText() {
  text_->SetSize(ContentRect());
}

// Scintilla refuses changes to a read-only document, clearing included, so the flag is lifted for
// the whole replacement. AppendTextRaw takes a length in bytes, hence the size of the UTF-8 text.
// Emptying the undo buffer keeps undo from bringing back the previous preview.
void LQuorriPreviewPane::SetPreviewText(const std::u16string& text, int syntax) {
  text_->SetReadOnly(false);
  text_->ClearAll();
  if (!text.empty()) {
    const std::string utf8 = Utf16ToUtf8(text);
    text_->AppendTextRaw(utf8.c_str(), static_cast<int>(utf8.size()));
  }
  text_->EmptyUndoBuffer();
  text_->SetReadOnly(true);
  if (syntax != kPreviewSyntaxNone)
    SetupEditorLexer(text_->DirectFunction(), text_->DirectPointer(), syntax, true, true, false,
                     colors_, static_cast<int>(settings_.ActiveUIMode), nullptr,
                     &text_->WordLists());
}

// Places the control before showing it, because OnSize skips a hidden text and its old bounds may
// be out of date.
void LQuorriPreviewPane::ShowMessageText(const std::u16string& text) {
  PlaceText();
  SetPreviewText(text, kPreviewSyntaxNone);
  text_->Show();
}

// Returns false with both views hidden when the document has no entry or nothing can be shown;
// current_ already names the document then, while mode_ keeps its old value.
bool LQuorriPreviewPane::ShowPreview(const LQuorriDocument& document, int mode) {
  // mode_ still belongs to the document being left, so it is stored in that entry before current_
  // changes.
  if (current_ != nullptr)
    if (LPreviewEntry* entry = entries_.Find(current_)) entry->mode = mode_;
  current_ = &document;
  browser_->SetVisible(false);
  text_->Hide();
  LPreviewEntry* entry = entries_.Find(&document);
  if (entry == nullptr) return false;
  const bool fileExists = !entry->path.empty() && PathExists(entry->path);
  const LPreviewDecision decision = DecidePreview(*entry, mode, fileExists);
  if (decision.shown == LPreviewShown::Nothing) return false;
  mode_ = decision.mode;
  ShowModeButtons();
  switch (decision.shown) {
    case LPreviewShown::Browser:
      browser_->SetBounds(ContentRect());
      // A successful Navigate does not mean the engine is running yet: until the status is ready,
      // the initializing text is shown in the page area, and OnBrowserStatus swaps it for the
      // page.
      if (browser_->Navigate(entry->path)) {
        browser_->SetVisible(true);
        if (browser_->GetStatus() != kWebViewReady)
          ShowMessageText(std::u16string(kPreviewInitializingText));
      } else {
        ShowMessageText(std::u16string(kPreviewUnavailableText));
      }
      break;
    case LPreviewShown::FileText: {
      PlaceText();
      LLoadedText loaded;
      // A file that cannot be read, or a pane without a document host, ends in an empty text, and
      // the method still returns true.
      if (documents_ != nullptr && documents_->LoadDocumentText(entry->path, loaded, 0))
        SetPreviewText(loaded.text, kPreviewSyntaxXML);
      else
        SetPreviewText(u"", kPreviewSyntaxNone);
      text_->Show();
      break;
    }
    case LPreviewShown::Text:
      PlaceText();
      SetPreviewText(entry->text, entry->syntax);
      text_->Show();
      break;
    case LPreviewShown::Nothing:
      break;
  }
  return true;
}

void LQuorriPreviewPane::HidePreview() {
  browser_->SetVisible(false);
  text_->Hide();
}

// Clears current_ as well, since OnTool dereferences it and the next ShowPreview looks up its
// entry.
void LQuorriPreviewPane::ForgetDocument(const LQuorriDocument& document) {
  entries_.Forget(&document);
  if (current_ == &document) current_ = nullptr;
}

LEditingComponent* LQuorriPreviewPane::PreviewText() {
  return &component_;
}

void LQuorriPreviewPane::RevealPreviewLine(std::int64_t line) {
  if (line < 0) return;
  text_->EnsureVisible(static_cast<int>(line));
  text_->GotoLine(static_cast<int>(line));
}

// A report that comes in text mode or without a document is dropped, so it cannot replace what is
// shown. The code is cast to unsigned for the hexadecimal format: -1 prints as 0xFFFFFFFF.
void LQuorriPreviewPane::OnBrowserStatus(bool ready, std::int32_t code) {
  if (mode_ != kPreviewModeHTML || current_ == nullptr) return;
  if (ready) {
    text_->Hide();
    browser_->SetVisible(true);
  } else {
    browser_->SetVisible(false);
    ShowMessageText(FormatText(kPreviewFailedText, static_cast<std::uint32_t>(code)));
  }
}

void LQuorriPreviewPane::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  // The bar gets its height first, because ContentRect reads it for the browser and the text.
  toolbar_->SetSize(0, 0, client.x, toolbar_->GetBestSize().y);
  toolbar_->Layout();
  browser_->SetBounds(ContentRect());
  if (text_->IsShown()) PlaceText();
}

void LQuorriPreviewPane::OnTool(wxCommandEvent& event) {
  const int command = FromToolkitId(event.GetId());
  if (command == kCmdRefreshPreview) {
    if (commandTarget_ == nullptr) return;
    wxCommandEvent forwarded(wxEVT_MENU, event.GetId());
    forwarded.SetEventObject(this);
    commandTarget_->ProcessEvent(forwarded);
    return;
  }
  if (current_ != nullptr &&
      !ShowPreview(*current_, command == kCmdPreviewAsHTML ? kPreviewModeHTML : kPreviewModeText))
    HidePreview();
  // The toolkit has already flipped the clicked button, so a click on the active mode would leave
  // it up. Setting both buttons from mode_ corrects this, also when ShowPreview returned false.
  ShowModeButtons();
}

// SetValue sends no toggle event, so this cannot call OnTool again.
void LQuorriPreviewPane::ShowModeButtons() {
  htmlButton_->SetValue(mode_ == kPreviewModeHTML);
  textButton_->SetValue(mode_ == kPreviewModeText);
}
