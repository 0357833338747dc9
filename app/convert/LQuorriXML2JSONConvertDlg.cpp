/*
 * Builds the dialog's controls from a private copy of the settings and writes them back only when
 * "Convert" is pressed. The constructor lays out the rows, binds the events and calls
 * UpdateControlStates once, which greys out each text field whose check box is off. OnBrowse
 * changes only the stylesheet field, not the record. Since OnConvert is the one place that assigns
 * to settings_, a cancelled dialog still returns the values it was given.
 */
#include "app/convert/LQuorriXML2JSONConvertDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/LFileChooser.h"
#include "dialogs/controls/WxText.h"
#include "foundation/StringConvert.h"

LQuorriXML2JSONConvertDlg::LQuorriXML2JSONConvertDlg(wxWindow* parent, LFileChooser& files,
                                                     const LXML2JSONSettings& settings)
    : wxDialog(parent, wxID_ANY, "Convert XML to JSON"), files_(files), settings_(settings) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  // Creates a check box with its starting value. It captures by reference and uses `this` as the
  // parent, so it serves only inside the constructor.
  auto check = [&](int id, const char* text, bool value) {
    auto* box = new wxCheckBox(this, id, text);
    box->SetValue(value);
    return box;
  };

  transformFirst_ = check(kTransformFirstId,
                          "Transform XML before the conversion with:", settings_.TransformFirst);
  top->Add(transformFirst_, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  auto* stylesheetRow = new wxBoxSizer(wxHORIZONTAL);
  stylesheetRow->Add(new wxStaticText(this, wxID_ANY, "XSL:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                     6);
  stylesheetPath_ = new wxTextCtrl(this, kStylesheetPathId, ToWx(settings_.StylesheetPath),
                                   wxDefaultPosition, wxSize(320, -1));
  stylesheetRow->Add(stylesheetPath_, 1, wxALIGN_CENTER_VERTICAL);
  browse_ = new wxButton(this, kBrowseStylesheetId, "...", wxDefaultPosition, wxDefaultSize,
                         wxBU_EXACTFIT);
  stylesheetRow->Add(browse_, 0, wxLEFT, 4);
  top->Add(stylesheetRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

  auto* prefixRow = new wxBoxSizer(wxHORIZONTAL);
  // The box shows the opposite of the setting: StripNamespace true gives an unticked box.
  // OnConvert negates it again, and the two negations must stay paired.
  keepPrefix_ = check(kKeepPrefixId, "Keep Namespace prefix", !settings_.StripNamespace);
  prefixRow->Add(keepPrefix_, 1, wxALIGN_CENTER_VERTICAL);
  prefixRow->Add(new wxStaticText(this, wxID_ANY, "Replace colon with:"), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
  colonReplacement_ = new wxTextCtrl(this, kColonReplacementId, ToWx(settings_.ColonReplacement),
                                     wxDefaultPosition, wxSize(60, -1));
  prefixRow->Add(colonReplacement_, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(prefixRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

  auto* attributeRow = new wxBoxSizer(wxHORIZONTAL);
  addAttributePrefix_ =
      check(kAddAttributePrefixId, "Add prefix to attribute names:", settings_.AddAttributePrefix);
  attributeRow->Add(addAttributePrefix_, 1, wxALIGN_CENTER_VERTICAL);
  attributePrefix_ = new wxTextCtrl(this, kAttributePrefixId, ToWx(settings_.AttributePrefix),
                                    wxDefaultPosition, wxSize(60, -1));
  attributeRow->Add(attributePrefix_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  top->Add(attributeRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

  allStrings_ =
      check(kAllStringsId, "Convert all values to JSON string type", settings_.ForceStringType);
  attributeStrings_ = check(kAttributeStringsId, "Convert attribute values to JSON string type",
                            settings_.ForceAttributesStringType);
  preserveWhitespace_ =
      check(kPreserveWhitespaceId, "Preserve element whitespace", settings_.PreserveWhitespace);
  minify_ = check(kMinifyId, "Minify JSON output", settings_.MinifyOutput);
  // The four boxes were created above but get their place here, so the order in this list is the
  // order on screen. Tab order follows creation instead.
  for (wxCheckBox* box : {allStrings_, attributeStrings_, preserveWhitespace_, minify_})
    top->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 10);

  auto* buttons = new wxStdDialogButtonSizer;
  auto* convert = new wxButton(this, wxID_OK, "Convert");
  convert->SetDefault();
  buttons->AddButton(convert);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  // Runs after the last row has been added, because the fitted size is also set as the dialog's
  // minimum size.
  SetSizerAndFit(top);

  // Just these three boxes control other fields. Their events travel up to the dialog, so one
  // handler bound by id is enough for each.
  for (int id : {kKeepPrefixId, kAddAttributePrefixId, kTransformFirstId})
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControlStates(); }, id);
  Bind(wxEVT_BUTTON, &LQuorriXML2JSONConvertDlg::OnBrowse, this, kBrowseStylesheetId);
  Bind(wxEVT_BUTTON, &LQuorriXML2JSONConvertDlg::OnConvert, this, wxID_OK);
  // SetValue on a check box sends no event, so the starting states have to be set by hand.
  UpdateControlStates();
}

// Derives all four states from the boxes at each call, so it can run at any time and in any order.
void LQuorriXML2JSONConvertDlg::UpdateControlStates() {
  colonReplacement_->Enable(keepPrefix_->GetValue());
  attributePrefix_->Enable(addAttributePrefix_->GetValue());
  stylesheetPath_->Enable(transformFirst_->GetValue());
  browse_->Enable(transformFirst_->GetValue());
}

// A cancelled choice returns early and leaves the typed path as it was.
void LQuorriXML2JSONConvertDlg::OnBrowse(wxCommandEvent& /*event*/) {
  std::u16string path;
  if (!files_.AskOpenPath(
          path, u"Select stylesheet",
          {{u"XSL files (*.xsl, *.xslt)", u"*.xsl;*.xslt"}, {u"All files (*.*)", u"*.*"}}))
    return;
  // ChangeValue, unlike SetValue, sends no text event.
  stylesheetPath_->ChangeValue(ToWx(path));
}

// Replaces the default handling of wxID_OK, as the event is not skipped. The dialog therefore
// stays open unless EndDialog is called here, after the last field has been copied.
void LQuorriXML2JSONConvertDlg::OnConvert(wxCommandEvent& /*event*/) {
  // A disabled field is written back too: its text is kept for the next time.
  settings_.StripNamespace = !keepPrefix_->GetValue();
  settings_.ColonReplacement = FromWx(colonReplacement_->GetValue());
  settings_.AddAttributePrefix = addAttributePrefix_->GetValue();
  settings_.AttributePrefix = FromWx(attributePrefix_->GetValue());
  settings_.TransformFirst = transformFirst_->GetValue();
  settings_.StylesheetPath = FromWx(stylesheetPath_->GetValue());
  settings_.ForceStringType = allStrings_->GetValue();
  settings_.ForceAttributesStringType = attributeStrings_->GetValue();
  settings_.PreserveWhitespace = preserveWhitespace_->GetValue();
  settings_.MinifyOutput = minify_->GetValue();
  EndDialog(wxID_OK);
}
