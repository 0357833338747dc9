/*
 * Offers three sample documents as check boxes with descriptions, preset from the given choice.
 * The constructor builds the rows through one local helper, and Values reads the boxes back into
 * the same struct. It binds no handlers: OK and Cancel rely on wxDialog's own closing.
 */
#include "dialogs/LSampleFilesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// Wrap width in pixels of the intro; the descriptions derive theirs from it.
constexpr int kTextWidth = 460;

}  // namespace

LSampleFilesDlg::LSampleFilesDlg(wxWindow* parent, const LSampleFilesChoice& values)
    : wxDialog(parent, wxID_ANY, "Example files") {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* intro = new wxStaticText(
      this, wxID_ANY,
      "Please select which sample documents you want to open in the editor. The files will "
      "help you to make your first steps using Tesloom:");
  intro->Wrap(kTextWidth);
  top->Add(intro, 0, wxALL, 10);

  const wxFont bold = GetFont().Bold();
  // Adds one sample to the end of the layout, so the order of the calls below is the order on
  // screen. The box is returned for the member that Values reads later.
  auto sample = [&](int id, const char* title, int textId, const char* text, bool checked) {
    auto* box = new wxCheckBox(this, id, title);
    box->SetFont(bold);
    box->SetValue(checked);
    top->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    auto* description = new wxStaticText(this, textId, text);
    // The indent of 34 is 24 more than the intro's 10, so the width shrinks by 24: 34 + 436 and 10
    // + 460 both end at 470.
    description->Wrap(kTextWidth - 24);
    top->Add(description, 0, wxLEFT, 34);
    return box;
  };
  libraryPool_ =
      sample(kLibraryPoolId, "Library example file using a JSON Schema pool (draft 2020-12)",
             kLibraryPoolTextId,
             "Besides validation using a JSON schema pool, this sample also shows how "
             "to preview and transform JSON data to HTML.",
             values.libraryPool);
  invalidSchema_ =
      sample(kInvalidSchemaId, "Unique JSON Schema analyzer: A JSON Schema with errors",
             kInvalidSchemaTextId,
             "A JSON schema with some errors to show the unique built-in JSON schema "
             "analyzer and validation in text view.",
             values.invalidSchema);
  draft7Schema_ = sample(kDraft7SchemaId, "JSON Schema documentation and schema view (draft 7)",
                         kDraft7SchemaTextId,
                         "JSON schema for draft 7 viewed in JSON Schema view. The view is "
                         "currently read-only but allows to generate schema documentation using "
                         "HTML.",
                         values.draft7Schema);

  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  dontShowAgain_ = new wxCheckBox(this, kDontShowAgainId, "Don't show this dialog again");
  dontShowAgain_->SetValue(values.dontShowAgain);
  // The proportion of 1 takes the spare width and so pushes the buttons to the right edge.
  bottom->Add(dontShowAgain_, 1, wxALIGN_CENTER_VERTICAL);
  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  // Puts the added buttons into the platform's usual order; it must follow the last AddButton.
  buttons->Realize();
  bottom->Add(buttons, 0, wxLEFT, 10);
  top->Add(bottom, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
}

// Reads the live controls, so it needs the dialog still to exist and reports changes even after
// Cancel; the caller has to look at the dialog's result first.
LSampleFilesChoice LSampleFilesDlg::Values() const {
  LSampleFilesChoice choice;
  choice.libraryPool = libraryPool_->GetValue();
  choice.invalidSchema = invalidSchema_->GetValue();
  choice.draft7Schema = draft7Schema_->GetValue();
  choice.dontShowAgain = dontShowAgain_->GetValue();
  return choice;
}
