/*
 * Builds the pane's controls, sends one request at a time and shows the reply in three tabs. Send
 * clears the stored response, SendRequest passes the address, method and optional document text to
 * SendWebServiceRequest, and ShowResponse fills the body tab and tries to build a grid. The text
 * and format kept in responseText_ and responseFormat_ then feed CreateDocumentFromResponse and
 * decide whether its button is enabled. The pane is also the grid's manager and node factory, so
 * the two must be detached before the pane goes.
 */
#include "frame/panes/LQuorriWebServiceTesterPane.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <cstdint>

#include "foundation/StringConvert.h"
#include "frame/panes/WebServiceRequest.h"
#include "grid/docview/GridBuilders.h"
#include "grid/window/LGridView.h"

namespace {

wxString Wx(std::u16string_view text) {
  return wxString::FromUTF8(Utf16ToUtf8(text));
}

std::u16string U16(const wxString& text) {
  return Utf8ToUtf16(std::string(text.utf8_str()));
}

// Gives the editor the system colours. The loop ends at 32, Scintilla's default style; line
// numbers are style 33 and get their own colours below. Margin 1, which Scintilla shows as a
// symbol margin by default, is closed.
void ColourEditor(wxStyledTextCtrl* editor) {
  const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  const wxColour fore = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  editor->SetCodePage(wxSTC_CP_UTF8);
  for (int style = 0; style <= 32; ++style) {
    editor->StyleSetBackground(style, back);
    editor->StyleSetForeground(style, fore);
  }
  editor->StyleSetBackground(wxSTC_STYLE_LINENUMBER,
                             wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  editor->StyleSetForeground(wxSTC_STYLE_LINENUMBER,
                             wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  editor->SetUseHorizontalScrollBar(false);
  editor->SetMarginWidth(1, 0);
}

// Replaces a read-only editor's text as one undo action.
void SetReadOnlyText(wxStyledTextCtrl* editor, const std::u16string& text) {
  // Scintilla refuses changes to a read-only document even from the program, so the lock is lifted
  // for the replacement and set again at the end.
  editor->SetReadOnly(false);
  editor->BeginUndoAction();
  editor->ClearAll();
  if (!text.empty()) {
    const std::string utf8 = Utf16ToUtf8(text);
    // The length counts UTF-8 bytes, not UTF-16 units: "é" is one unit but two bytes.
    editor->AppendTextRaw(utf8.data(), static_cast<int>(utf8.size()));
  }
  editor->EndUndoAction();
  editor->SetReadOnly(true);
}

}  // namespace

LQuorriWebServiceTesterPane::LQuorriWebServiceTesterPane(wxWindow* parent, int windowId,
                                                         const std::u16string& caption)
    : LQuorriDockPane(parent, windowId, caption) {
  CreateControls();
  // Address and response are still empty here, so both buttons start disabled.
  UpdateCommandStates();
}

LQuorriWebServiceTesterPane::~LQuorriWebServiceTesterPane() {
  // The grid window goes after this object: it must ask nothing of it.
  if (grid_) {
    // Child windows are destroyed in the wxWindow base destructor, when the manager and factory
    // parts of this object are already gone. Without the three resets the grid would keep pointers
    // to them.
    grid_->SetRoot(nullptr);
    grid_->SetManager(nullptr);
    grid_->SetNodeFactory(nullptr);
  }
}

void LQuorriWebServiceTesterPane::CreateControls() {
  content_ = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxVSCROLL | wxTAB_TRAVERSAL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  send_ = new wxButton(content_, wxID_ANY, "Send", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  send_->SetToolTip("Send request to Web Service.");
  createDocument_ = new wxButton(content_, wxID_ANY, "Create Document from response",
                                 wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  createDocument_->SetToolTip("Create new document from current response data.");
  bar->Add(send_, 0, wxRIGHT, FromDIP(10));
  bar->Add(createDocument_, 0);
  sizer->Add(bar, 0, wxALL, FromDIP(4));

  sizer->Add(new wxStaticText(content_, wxID_ANY, "Address"), 0, wxLEFT | wxTOP, FromDIP(2));
  address_ = new wxStyledTextCtrl(content_, kAddressEditorId);
  ColourEditor(address_);
  address_->SetWrapMode(wxSTC_WRAP_CHAR);
  address_->SetMarginWidth(0, 0);
  address_->SetCaretForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  // The address field is three lines high at least. With a text height of 17 at 100% scaling a
  // line is max(20, 18) = 20 and the field 60 pixels; with a height of 24 it is max(20, 25) = 25
  // and the field 75.
  const int line = std::max(FromDIP(20), address_->TextHeight(0) + 1);
  address_->SetMinSize(wxSize(-1, 3 * line));
  sizer->Add(address_, 0, wxEXPAND | wxTOP, FromDIP(1));

  auto* methodRow = new wxBoxSizer(wxHORIZONTAL);
  methodRow->Add(new wxStaticText(content_, wxID_ANY, "Method:"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
  wxArrayString methods;
  // The list keeps the order of kWebServiceMethods, because Send uses the selected index directly
  // as an index into that array.
  for (std::u16string_view name : kWebServiceMethods) methods.Add(Wx(name));
  method_ = new wxChoice(content_, kMethodComboId, wxDefaultPosition, wxDefaultSize, methods);
  method_->SetSelection(0);
  methodRow->Add(method_, 0);
  sizer->Add(methodRow, 0, wxLEFT | wxTOP, FromDIP(4));

  useDocument_ = new wxCheckBox(content_, kUseDocumentBoxId, "Use active document as request data");
  sizer->Add(useDocument_, 0, wxLEFT | wxTOP, FromDIP(4));
  sizer->Add(new wxStaticText(content_, wxID_ANY, "Response"), 0, wxLEFT | wxTOP, FromDIP(4));

  tabs_ = new wxNotebook(content_, kTabsId);
  // The notebook is the window parent; the two pointers to the pane make it answer the grid's
  // manager and factory calls, which refuse editing and new nodes.
  grid_ = new LGridView(tabs_, kGridId, this, this, "GridView");
  grid_->SetCompactMode(true, false);
  header_ = new wxStyledTextCtrl(tabs_, kHeaderEditorId);
  body_ = new wxStyledTextCtrl(tabs_, kBodyEditorId);
  for (wxStyledTextCtrl* editor : {header_, body_}) {
    ColourEditor(editor);
    editor->SetWrapMode(wxSTC_WRAP_WORD);
    editor->SetMarginType(0, wxSTC_MARGIN_NUMBER);
    editor->SetMarginWidth(0, FromDIP(30));
    editor->SetReadOnly(true);
  }
  // The pages must be added in the order of kTabGrid, kTabHeader and kTabBody, since SendRequest
  // selects a page by these numbers.
  tabs_->AddPage(grid_, "Grid", true);
  tabs_->AddPage(header_, "Header");
  tabs_->AddPage(body_, "Body");
  tabs_->SetMinSize(wxSize(FromDIP(120), FromDIP(220)));
  sizer->Add(tabs_, 1, wxEXPAND | wxTOP, FromDIP(2));
  content_->SetSizer(sizer);
  content_->SetScrollRate(0, FromDIP(10));
  // A pane lower than the controls need scrolls them; a higher one stretches them.
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(content_, 1, wxEXPAND);
  SetSizer(outer);

  send_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Send(); });
  createDocument_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CreateDocumentFromResponse(); });
  // Runs for typed changes and for SetText alike. The buttons are updated in both cases, but the
  // application is told only when fillingAddress_ is off, and it gets the text as
  // WebServiceStoredAddress returns it, not the raw address.
  address_->Bind(wxEVT_STC_CHANGE, [this](wxStyledTextEvent& event) {
    event.Skip();
    UpdateCommandStates();
    if (!fillingAddress_ && events_)
      events_->OnWebServiceAddressChanged(WebServiceStoredAddress(GetAddressText()));
  });
  tabs_->Bind(wxEVT_SIZE, &LQuorriWebServiceTesterPane::OnSize, this);
}

wxButton* LQuorriWebServiceTesterPane::CommandButton(int command) const {
  if (command == kCmdSend) return send_;
  if (command == kCmdCreateDocument) return createDocument_;
  return nullptr;
}

std::u16string LQuorriWebServiceTesterPane::GetAddressText() const {
  return U16(address_->GetText());
}

void LQuorriWebServiceTesterPane::SetAddressText(const std::u16string& text) {
  // The change event arrives while SetText is still running, so the flag has to surround that
  // call. Emptying the undo buffer keeps the user from undoing back to the text before the fill.
  fillingAddress_ = true;
  address_->SetText(Wx(text));
  address_->EmptyUndoBuffer();
  fillingAddress_ = false;
  UpdateCommandStates();
}

std::u16string LQuorriWebServiceTesterPane::HeaderText() const {
  return U16(header_->GetText());
}

std::u16string LQuorriWebServiceTesterPane::BodyText() const {
  return U16(body_->GetText());
}

int LQuorriWebServiceTesterPane::ActiveTab() const {
  return tabs_->GetSelection();
}

// Must run after a change to responseText_, which raises no event of its own. The address is only
// tested for being empty: a single blank already enables the send button.
void LQuorriWebServiceTesterPane::UpdateCommandStates() {
  send_->Enable(!address_->GetText().empty());
  createDocument_->Enable(!responseText_.empty());
}

void LQuorriWebServiceTesterPane::Send() {
  const std::u16string address = GetAddressText();
  if (address.empty()) return;
  // The old response is dropped before the request, so after a failure there is nothing to create
  // a document from and that button stays disabled.
  responseText_.clear();
  responseFormat_ = kResponseFormatNone;
  UpdateCommandStates();
  wxBusyCursor wait;
  const int methodIndex = method_->GetSelection();
  std::u16string error;
  // GetSelection gives -1 when no method is chosen; the range check then stops the request before
  // the array is indexed.
  const bool sent = methodIndex >= 0 &&
                    methodIndex < static_cast<int>(std::size(kWebServiceMethods)) &&
                    SendRequest(address, kWebServiceMethods[methodIndex], error);
  UpdateCommandStates();
  if (!sent && events_)
    events_->ShowWebServiceMessage(u"Error on sending request:\n\n" + error, LMessageIcon::Error);
}

bool LQuorriWebServiceTesterPane::SendRequest(const std::u16string& address,
                                              std::u16string_view method, std::u16string& error) {
  SetReadOnlyText(header_, u"");
  std::u16string documentText;
  int documentFormat = 3;
  // A ticked box alone is not enough: without an active document the request goes out with no
  // body. An active but empty document still passes a pointer, to an empty text, and not null.
  const bool withDocument = useDocument_->IsChecked() && events_ &&
                            events_->GetRequestDocument(documentText, documentFormat);
  const LWebServiceReply reply = SendWebServiceRequest(
      address, method, withDocument ? &documentText : nullptr, documentFormat);
  if (!reply.sent) {
    error = reply.errorText;
    return false;
  }
  SetReadOnlyText(header_, reply.headers);
  const bool asGrid = ShowResponse(reply.body);
  // Picks the most telling tab: a body of {"a":1} opens the grid, plain text such as "hello" the
  // body tab, and an empty body the header tab.
  tabs_->SetSelection(asGrid ? kTabGrid : !reply.body.empty() ? kTabBody : kTabHeader);
  return true;
}

// Returns true only when a grid was built. The bytes are decoded as UTF-8, then tried as JSON and,
// if that yields no root, as XML. Text that is neither stays in the body tab, and the format
// remains kResponseFormatNone as Send set it.
bool LQuorriWebServiceTesterPane::ShowResponse(const std::string& bytes) {
  grid_->SetRoot(nullptr);
  SetReadOnlyText(body_, u"");
  responseText_ = Utf8ToUtf16(bytes);
  if (responseText_.empty()) return false;
  SetReadOnlyText(body_, responseText_);
  std::uint64_t count = 0;
  if (LGridBox* root = BuildJSONGridFromText(responseText_, *grid_, count)) {
    // Set before the root goes in, because GetRowStyle answers the grid from this field.
    responseFormat_ = kResponseFormatJSON;
    grid_->SetRoot(root);
    return true;
  }
  // No external entity or DTD of the response is read.
  if (LGridBox* root = BuildXMLGridFromText(responseText_, *grid_, count)) {
    responseFormat_ = kResponseFormatXML;
    grid_->SetRoot(root);
    return true;
  }
  return false;
}

void LQuorriWebServiceTesterPane::CreateDocumentFromResponse() {
  if (responseText_.empty() || !events_) return;
  events_->OpenResponseDocument(WebServiceResponseDocumentName(responseFormat_), responseText_,
                                responseFormat_);
}

// Bound to the notebook, whose client width sets the name column: 400 pixels give a column of 200.
// Skip lets the notebook lay out its own pages as well, and a width of 0 leaves the column as it
// was.
void LQuorriWebServiceTesterPane::OnSize(wxSizeEvent& event) {
  event.Skip();
  const int width = tabs_->GetClientSize().x;
  if (width > 0) {
    grid_->SetNameColumnWidth(width / 2);
    grid_->Redraw();
  }
}
