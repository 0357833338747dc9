/*
 * Lets the user edit two paths, that of a stylesheet and that of the result file, by typing or
 * through a file chooser. The constructor copies the given paths into the text boxes, which from
 * then on hold the values. The browse handlers overwrite a box only when the chooser reports
 * success. The getters read the boxes on demand, so the caller must fetch the paths before
 * destroying the dialog and check for OK itself.
 */
#include "dialogs/QuorriTransformOutputDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/LFileChooser.h"
#include "dialogs/controls/PathRow.h"
#include "dialogs/controls/WxText.h"
#include "foundation/StringConvert.h"

QuorriTransformOutputDlg::QuorriTransformOutputDlg(wxWindow* parent, LFileChooser& files,
                                                   const std::u16string& stylesheetPath,
                                                   const std::u16string& resultPath)
    : wxDialog(parent, wxID_ANY, "Configure output file transformation", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      files_(files) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  // Adds a label and a path row to the sizer and returns the row's text box, the one part the
  // dialog needs later.
  auto pathRow = [&](const char* label, int editId, int browseId, const std::u16string& value) {
    top->Add(new wxStaticText(this, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 10);
    LPathRow row = MakePathRow(this, editId, browseId, ToWx(value), 400);
    top->Add(row.sizer, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    return row.edit;
  };
  stylesheetPath_ =
      pathRow("Path to XSL stylesheet:", kStylesheetPathId, kBrowseStylesheetId, stylesheetPath);
  resultPath_ =
      pathRow("Path of transformation result:", kResultPathId, kBrowseResultId, resultPath);
  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, &QuorriTransformOutputDlg::OnBrowseStylesheet, this, kBrowseStylesheetId);
  Bind(wxEVT_BUTTON, &QuorriTransformOutputDlg::OnBrowseResult, this, kBrowseResultId);
}

std::u16string QuorriTransformOutputDlg::StylesheetPath() const {
  return FromWx(stylesheetPath_->GetValue());
}

std::u16string QuorriTransformOutputDlg::ResultPath() const {
  return FromWx(resultPath_->GetValue());
}

void QuorriTransformOutputDlg::OnBrowseStylesheet(wxCommandEvent& /*event*/) {
  // Starts empty, whereas OnBrowseResult hands the chooser the path now in its box.
  std::u16string path;
  if (!files_.AskOpenPath(
          path, u"Select stylesheet",
          {{u"Stylesheet files (*.xsl; *.xslt)", u"*.xsl;*.xslt"}, {u"All files (*.*)", u"*.*"}}))
    return;
  // ChangeValue sets the text without sending a text event.
  stylesheetPath_->ChangeValue(ToWx(path));
}

void QuorriTransformOutputDlg::OnBrowseResult(wxCommandEvent& /*event*/) {
  std::u16string path = ResultPath();
  if (!files_.AskSaveFilePath(path, u"Output file", {{u"All Files (*.*)", u"*.*"}})) return;
  resultPath_->ChangeValue(ToWx(path));
}
