/*
 * Shows how a CSV file is read and converted, and lets the user tune both. Separator, encoding,
 * header and label choices go into the shared reader, and the previews read them from there. The
 * three refresh steps run in the order input, labels, output, since the output depends on the
 * columns the label step sets up. An output refresh builds a new output object on the reader, and
 * the last one built is what the caller takes.
 */
#include "app/convert/LQuorriCSV2JSONDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

#include "convert/LCSVReader.h"
#include "dialogs/controls/CReportCtrl.h"
#include "editor/views/EditorStyles.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFormat.h"
#include "frame/UIRoutines.h"

namespace {

constexpr int kEncodingCount = 23;
constexpr int kPreviewRecords = 20;

// Columns go from the last index down, so the indexes still to be removed stay valid.
void ClearGrid(CReportCtrl& grid) {
  grid.DeleteAllItems();
  while (grid.GetColumnCount() > 0) grid.UndefineColumn(grid.GetColumnCount() - 1);
}

// Defines the column and shows it at the position equal to its index, so cell writes can use the
// same number for both.
void AddColumn(CReportCtrl& grid, int index, const std::u16string& caption, int minWidth,
               int width = -1) {
  structSUBITEM column;
  column.text = caption;
  column.minWidth = minWidth;
  column.width = width;
  grid.DefineColumn(index, column);
  grid.ActivateColumn(index, index);
}

}  // namespace

// Builds the controls, sets them from the reader and only then binds the handlers. The reader and
// the colours are kept as references and must outlive the dialog. No preview is filled here; that
// takes calls to the public update methods.
LQuorriCSV2JSONDlg::LQuorriCSV2JSONDlg(wxWindow* parent, LCSVReader& reader,
                                       const LColorScheme& colors, int uiMode)
    : wxDialog(parent, wxID_ANY, "Import CSV ...", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      reader_(reader),
      colors_(colors),
      uiMode_(uiMode) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
  pathRow->Add(new wxStaticText(this, wxID_ANY, "CSV input file:"), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  auto* path = new wxTextCtrl(this, kPathId, CReportCtrl::ToWx(reader_.GetPath()),
                              wxDefaultPosition, wxSize(640, -1), wxTE_READONLY);
  path->SetMaxLength(500);
  pathRow->Add(path, 1, wxALIGN_CENTER_VERTICAL);
  top->Add(pathRow, 0, wxEXPAND | wxALL, 8);

  auto* optionsRow = new wxBoxSizer(wxHORIZONTAL);
  auto* separator = new wxStaticBoxSizer(wxHORIZONTAL, this, "Column separator");
  // The order is the reader's separator number: the button at index 0, 1 or 2 is set from
  // GetSeparator and handed to SetSeparator as that same number.
  const int ids[] = {kSemicolonId, kCommaId, kTabId};
  const char* names[] = {"Semicolon", "Comma", "Tabulator"};
  for (int i = 0; i < 3; ++i) {
    separators_[i] = new wxRadioButton(separator->GetStaticBox(), ids[i], names[i],
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    separator->Add(separators_[i], 0, wxALL, 3);
  }
  optionsRow->Add(separator, 0);
  optionsRow->Add(new wxStaticText(this, wxID_ANY, "Use encoding:"), 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT, 16);
  encoding_ = new wxChoice(this, kEncodingId);
  // Entries are added in the order of the enum's values, so a selected index casts straight back
  // to a TextEncoding.
  for (int i = 0; i < kEncodingCount; ++i)
    encoding_->Append(CReportCtrl::ToWx(EncodingToDisplayName(static_cast<TextEncoding>(i))));
  optionsRow->Add(encoding_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  optionsRow->Add(new wxButton(this, kUpdatePreviewId, "Update preview"), 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT, 16);
  top->Add(optionsRow, 0, wxLEFT | wxRIGHT, 8);

  auto* inputBox =
      new wxStaticBoxSizer(wxVERTICAL, this, "Input file preview (shows first 20 lines)");
  input_ = new CReportCtrl;
  input_->Create(RCS_SINGLESELECT | RCS_ALTERNATEROWS | RCS_VGRID | RCS_NOSORT,
                 wxRect(0, 0, 800, 170), inputBox->GetStaticBox(), kInputGridId, wxBORDER_SUNKEN);
  input_->SetColor(0, RGBColor(210, 240, 255));
  input_->SetMinSize(wxSize(800, 170));
  inputBox->Add(input_, 1, wxEXPAND | wxALL, 6);
  top->Add(inputBox, 1, wxEXPAND | wxALL, 8);

  auto* lower = new wxBoxSizer(wxHORIZONTAL);
  auto* labelsColumn = new wxBoxSizer(wxVERTICAL);
  header_ = new wxCheckBox(this, kHeaderId, "First line in CSV file is header");
  labelsColumn->Add(header_, 0, wxBOTTOM, 4);
  labels_ = new CReportCtrl;
  labels_->Create(RCS_SINGLESELECT | RCS_NOSORT | RCS_CELLFOCUS, wxRect(0, 0, 260, 220), this,
                  kLabelsGridId, wxBORDER_SUNKEN);
  labels_->SetMinSize(wxSize(260, 220));
  labelsColumn->Add(labels_, 1, wxEXPAND);
  lower->Add(labelsColumn, 0, wxEXPAND | wxRIGHT, 12);

  auto* outputColumn = new wxBoxSizer(wxVERTICAL);
  auto* formatRow = new wxBoxSizer(wxHORIZONTAL);
  formatRow->Add(new wxStaticText(this, wxID_ANY, "Output format:"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  // wxRB_GROUP starts a second group here, so choosing a format does not switch off the separator
  // button.
  json_ = new wxRadioButton(this, kJSONId, "JSON", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  xml_ = new wxRadioButton(this, kXMLId, "XML");
  formatRow->Add(json_, 0, wxALIGN_CENTER_VERTICAL);
  formatRow->Add(xml_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
  outputColumn->Add(formatRow, 0, wxBOTTOM, 4);
  auto* methodRow = new wxBoxSizer(wxHORIZONTAL);
  methodRow->Add(new wxStaticText(this, wxID_ANY, "Conversion method:"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  method_ = new wxChoice(this, kMethodId, wxDefaultPosition, wxSize(300, -1));
  methodRow->Add(method_, 0, wxALIGN_CENTER_VERTICAL);
  outputColumn->Add(methodRow, 0, wxBOTTOM, 6);
  outputColumn->Add(new wxStaticText(this, wxID_ANY, "JSON output preview:"), 0, wxBOTTOM, 4);
  preview_ = new LQuorriStyledTextCtrl(this, kOutputId, wxDefaultPosition, wxSize(520, 220),
                                       wxBORDER_SUNKEN);
  preview_->SetWrapMode(wxSTC_WRAP_NONE);
  preview_->SetMarginWidth(0, 30);
  preview_->SetMarginWidth(1, 0);
  preview_->SetUseHorizontalScrollBar(true);
  preview_->SetReadOnly(true);
  outputColumn->Add(preview_, 1, wxEXPAND);
  lower->Add(outputColumn, 1, wxEXPAND);
  top->Add(lower, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

  auto* buttons = new wxStdDialogButtonSizer;
  auto* convert = new wxButton(this, wxID_OK, "Convert");
  convert->SetDefault();
  buttons->AddButton(convert);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
  buttons->Realize();
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);

  const TextEncoding current =
      CodePageToEncoding(static_cast<int>(reader_.GetFile().GetCodePage()));
  // An encoding outside the list leaves nothing selected, and the handler below then leaves the
  // reader's code page alone.
  encoding_->SetSelection(current >= 0 && current < kEncodingCount ? current : wxNOT_FOUND);
  // The clamp keeps the array index valid: a separator number of 5 would select button 2, the
  // tabulator.
  separators_[std::clamp(reader_.GetSeparator(), 0, 2)]->SetValue(true);
  header_->SetValue(reader_.IsFirstRowHeader());
  // Needs the format buttons and the method list to exist, as it asks IsXML which entries to add.
  FillMethods();

  Bind(
      wxEVT_CHECKBOX,
      [this](wxCommandEvent&) {
        UpdateColumnLabels();
        UpdateOutputPreview();
      },
      kHeaderId);
  // Changes the reader's code page only. The grids and the output follow when "Update preview" is
  // pressed; the separator buttons work the same way.
  Bind(
      wxEVT_CHOICE,
      [this](wxCommandEvent&) {
        if (encoding_->GetSelection() != wxNOT_FOUND)
          reader_.GetFile().SetCodePage(static_cast<std::uint32_t>(
              EncodingToCodePage(static_cast<TextEncoding>(encoding_->GetSelection()))));
      },
      kEncodingId);
  for (int i = 0; i < 3; ++i)
    Bind(
        wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { reader_.SetSeparator(i); }, ids[i]);
  for (int id : {kJSONId, kXMLId})
    Bind(
        wxEVT_RADIOBUTTON,
        [this](wxCommandEvent&) {
          // The methods come first because the output step reads the selection they reset. The
          // labels come before the output because XML changes them into element names.
          FillMethods();
          UpdateColumnLabels();
          UpdateOutputPreview();
          preview_->SetFocus();
        },
        id);
  Bind(
      wxEVT_CHOICE,
      [this](wxCommandEvent&) {
        UpdateOutputPreview();
        preview_->SetFocus();
      },
      kMethodId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        UpdateInputPreview();
        UpdateColumnLabels();
        UpdateOutputPreview();
        input_->SetFocus();
      },
      kUpdatePreviewId);
  Bind(EVT_REPORT_NOTIFY, &LQuorriCSV2JSONDlg::OnLabelsNotify, this, kLabelsGridId);
  // The output object for the choices as they are on "Convert".
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent& event) {
        // An object left by the last output preview is reused, with its method; one is built only
        // when there is none. Skip then lets wxDialog's own handling of the button run.
        if (!output_) UpdateOutputPreview();
        event.Skip();
      },
      wxID_OK);
}

LQuorriCSV2JSONDlg::~LQuorriCSV2JSONDlg() = default;

bool LQuorriCSV2JSONDlg::IsXML() const {
  return xml_->GetValue();
}

// The position of an entry is the number UpdateOutputPreview passes to SetMethod, so the order of
// the JSON entries matters. The list is cleared first, and selecting entry 0 by code sends no
// event, so callers refresh the preview themselves.
void LQuorriCSV2JSONDlg::FillMethods() {
  method_->Clear();
  if (IsXML()) {
    method_->Append("An element for each CSV row");
  } else {
    method_->Append("An object as array item for each CSV row");
    method_->Append("An array for each CSV row");
    method_->Append("An array for each CSV column");
  }
  method_->SetSelection(0);
}

// Rebuilds the grid from the reader's present separator and encoding: first one column per counted
// CSV column, then up to 20 records as rows.
void LQuorriCSV2JSONDlg::UpdateInputPreview() {
  wxBusyCursor wait;
  ClearGrid(*input_);
  const int columns = reader_.CountColumns();
  for (int i = 0; i < columns; ++i) AddColumn(*input_, i, FormatText(u"Column %d", i + 1), 30);
  {
    // The dialog, too, takes no input while its preview fills.
    LPumpingWork work;
    reader_.LoadLineRange(0, 5000);
    std::vector<std::u16string> fields;
    for (int record = 0; record < kPreviewRecords; ++record) {
      reader_.ReadRecordFields(static_cast<std::uint32_t>(record), fields);
      // An empty record, or one with a single empty field, ends the preview, even if more records
      // follow it.
      if (fields.empty() || (fields.size() == 1 && fields[0].empty())) break;
      const int item = input_->AddItemText(u"");
      // The smaller count wins: with 3 columns, a record of 5 fields shows its first 3, and a
      // record of 2 leaves the third cell empty.
      for (int i = 0; i < std::min<int>(columns, static_cast<int>(fields.size())); ++i)
        input_->SetItemText(item, i, fields[i]);
      work.Pump();
    }
  }
  input_->Refresh();
}

// Has the reader set up its columns anew, from the header row or with default names, and lists
// them with all boxes ticked. Calling it therefore drops earlier exclusions, so it belongs before
// UpdateOutputPreview, not after it.
void LQuorriCSV2JSONDlg::UpdateColumnLabels() {
  ClearGrid(*labels_);
  if (header_->GetValue()) {
    // With no header to read, the grid stays empty and the reader's header flag keeps its former
    // value.
    if (!reader_.ReadHeaderColumns()) return;
    reader_.SetFirstRowIsHeader(true);
  } else {
    reader_.MakeDefaultColumnNames();
    reader_.SetFirstRowIsHeader(false);
  }
  std::vector<LCSVColumn>& columns = reader_.GetColumns();
  if (columns.empty()) return;
  AddColumn(*labels_, 0, u"Select", 20, 60);
  AddColumn(*labels_, 1, u"Column label", 60, 180);
  for (LCSVColumn& column : columns) {
    // The loop works on the reader's own columns, not on copies, so the element name is also what
    // the conversion uses.
    if (IsXML()) column.label = MakeCSVElementName(column.label);
    // Cleared together with the tick set below; the two must agree, as a click later derives one
    // from the other.
    column.excluded = false;
    const int item = labels_->AddItemText(u"");
    labels_->SetItemText(item, 1, column.label);
    structITEMINFO check;
    check.mask = RCIF_CHECK;
    check.item = item;
    check.column = 0;
    check.check = 1;
    labels_->SetItem(check);
  }
  labels_->Refresh();
}

// Replaces the output object by one for the present format and method, then runs it on the first
// records and shows the result. The object stays in output_ afterwards, ready for TakeOutput.
void LQuorriCSV2JSONDlg::UpdateOutputPreview() {
  wxBusyCursor wait;
  output_.reset();
  const bool xml = IsXML();
  if (xml) {
    output_ = std::make_unique<LCSV2XMLOutput>(reader_);
  } else {
    output_ = std::make_unique<LCSV2JSONOutput>(reader_);
    const int method = method_->GetSelection();
    // No selection gives -1, which falls back to method 0.
    output_->SetMethod(method >= 0 && method <= 2 ? method : 0);
  }
  SetupEditorLexer(preview_->DirectFunction(), preview_->DirectPointer(),
                   xml ? kEditorSyntaxXML : kEditorSyntaxJSON, false, true, false, colors_, uiMode_,
                   nullptr, &preview_->WordLists());
  // Scintilla ignores changes to a read-only document, so the lock is lifted for the refill and
  // set again at the end.
  preview_->SetReadOnly(false);
  preview_->ClearAll();
  LMemChunkBuffer buffer;
  // A header row counts as one more row: 21 are asked for with it, 20 without.
  output_->Convert(kPreviewRecords + (reader_.IsFirstRowHeader() ? 1 : 0), buffer);
  std::u16string text;
  if (buffer.GetTotalSize() != 0 && buffer.ReadWholeString(text))
    preview_->AppendText(CReportCtrl::ToWx(text));
  // Styles the whole document at once; -1 stands for its end.
  preview_->Colourise(0, -1);
  preview_->SetReadOnly(true);
}

// Carries edits and ticks from the labels grid into the reader's columns. Grid row n belongs to
// column n, so items are turned into rows first and rows outside the list are ignored.
void LQuorriCSV2JSONDlg::OnLabelsNotify(LReportNotifyEvent& event) {
  std::vector<LCSVColumn>& columns = reader_.GetColumns();
  if (event.Code() == RCN_ENDEDIT) {
    const structNOTIFYEDIT& edit = event.Edit();
    const int row = labels_->GetRowOfItem(edit.item);
    // Only the label column can be edited into the reader. Key 27 is Escape: the edit was given up
    // and the old label stays.
    if (edit.column != 1 || row < 0 || row >= static_cast<int>(columns.size()) || !edit.text ||
        edit.key == 27)
      return;
    std::u16string label = *edit.text;
    if (IsXML()) label = MakeCSVElementName(label);
    columns[row].label = label;
    // The grid shows the label as the reader keeps it.
    *edit.text = label;
    // The preview is rebuilt after the label is stored, since the conversion takes it from the
    // reader.
    UpdateOutputPreview();
  } else if (event.Code() == RCN_ITEMCLICK && event.Item().column == 0) {
    const int item = event.Item().item;
    const int row = labels_->GetRowOfItem(item);
    if (row < 0 || row >= static_cast<int>(columns.size())) return;
    structITEMINFO check;
    check.mask = RCIF_CHECK;
    check.item = item;
    check.column = 0;
    labels_->GetItem(check);
    // Reads the present state and flips it: 1 becomes 0, and any other value becomes 1.
    check.check = check.check == 1 ? 0 : 1;
    labels_->SetItem(check);
    // The flag is the opposite of the tick: after a click that leaves the box at 0, the column is
    // excluded.
    columns[row].excluded = check.check != 1;
    UpdateOutputPreview();
  }
}
