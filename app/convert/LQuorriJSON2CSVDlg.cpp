/*
 * Lets the user pick which JSON values become CSV columns and try the result before converting.
 * The working list is definitions_; the grid displays it row for row, and ReadControls copies it
 * with the other choices into the caller's settings. Both the scan and the preview go through
 * RunConversion: the scan runs without definitions to collect labels, the preview runs with them
 * and reads the CSV it gets back into a grid. Handlers that change the list refill the grid and
 * then update the button states.
 */
#include "app/convert/LQuorriJSON2CSVDlg.h"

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
#include <memory>

#include "app/convert/JSON2CSVDialogRules.h"
#include "convert/LCSVReader.h"
#include "dialogs/controls/CReportCtrl.h"
#include "dialogs/controls/CReportEditors.h"
#include "foundation/LMemChunkBuffer.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextEncoding.h"
#include "foundation/TextFile.h"
#include "foundation/TextFormat.h"
#include "frame/LUserQuestions.h"
#include "json/JSONParseCall.h"

namespace {

constexpr int kEncodingCount = 23;
constexpr int kPreviewRows = 20;
// More rows are converted than shown, so a header row still leaves enough for the 20 lines.
constexpr int kPreviewRowLimit = 50;
constexpr std::uint32_t kDefinitionsFileLimit = 500000000;

// Goes through UTF-8 because the width of wxString's characters differs between platforms, while
// the rules here work on UTF-16.
std::u16string ValueOf(const wxTextCtrl* control) {
  return Utf8ToUtf16(control->GetValue().utf8_string());
}

// Removes the columns there are before defining column 0, so repeated refills do not pile up
// columns.
void DefineOnlyColumn(CReportCtrl& grid, const char16_t* caption, int minWidth) {
  while (grid.GetColumnCount() > 0) grid.UndefineColumn(grid.GetColumnCount() - 1);
  structSUBITEM column;
  column.text = caption;
  column.minWidth = minWidth;
  column.width = 240;
  grid.DefineColumn(0, column);
  grid.ActivateColumn(0, 0);
}

}  // namespace

// Builds the controls, fills them from the settings, may run a first scan, and binds the handlers
// last. Settings and dialogs are kept as references and must outlive the dialog; the input, with
// its callbacks, is moved in.
LQuorriJSON2CSVDlg::LQuorriJSON2CSVDlg(wxWindow* parent, LJSON2CSVSettings& settings,
                                       LUserQuestions& dialogs, LJSON2CSVDialogInput input)
    : wxDialog(parent, wxID_ANY, "Convert JSON to CSV", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      settings_(settings),
      dialogs_(dialogs),
      input_(std::move(input)) {
  // Kept because a scan writes its progress into the title; Scan puts this text back.
  title_ = GetTitle();
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* right = new wxBoxSizer(wxVERTICAL);

  left->Add(new wxStaticText(this, wxID_ANY,
                             "Take values from array at JSONPointer (empty for top-level array):"),
            0, wxBOTTOM, 3);
  auto* pointerRow = new wxBoxSizer(wxHORIZONTAL);
  pointer_ = new wxTextCtrl(this, kPointerId, "", wxDefaultPosition, wxSize(420, -1));
  pointerRow->Add(pointer_, 1, wxALIGN_CENTER_VERTICAL);
  pointerRow->Add(new wxButton(this, kScanId, "Scan input"), 0, wxLEFT, 6);
  left->Add(pointerRow, 0, wxEXPAND);
  fromSelection_ = new wxButton(this, kFromSelectionId, "Set from selection");
  left->Add(fromSelection_, 0, wxTOP, 4);
  auto* limitRow = new wxBoxSizer(wxHORIZONTAL);
  limitOn_ = new wxCheckBox(this, kLimitOnId,
                            "Set limit of JSON array items to scan for column definitions to:");
  // The limit starts switched on with 20, the same number ScanRowLimit falls back to for text it
  // can't use.
  limitOn_->SetValue(true);
  limitRow->Add(limitOn_, 0, wxALIGN_CENTER_VERTICAL);
  limit_ = new wxTextCtrl(this, kLimitId, "20", wxDefaultPosition, wxSize(70, -1));
  limitRow->Add(limit_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  left->Add(limitRow, 0, wxTOP, 8);
  collectDeep_ = new wxCheckBox(this, kCollectDeepId, "Include child objects and values");
  left->Add(collectDeep_, 0, wxTOP, 4);
  left->Add(new wxButton(this, kUpdatePreviewId, "Update preview"), 0, wxTOP, 10);
  auto* preview =
      new wxStaticBoxSizer(wxVERTICAL, this, "CSV output preview (shows first 20 lines)");
  previewGrid_ = new CReportCtrl;
  previewGrid_->Create(RCS_SINGLESELECT | RCS_ALTERNATEROWS | RCS_VGRID | RCS_NOSORT,
                       wxRect(0, 0, 560, 260), preview->GetStaticBox(), kPreviewGridId,
                       wxBORDER_SUNKEN);
  previewGrid_->SetColor(0, RGBColor(210, 240, 255));
  previewGrid_->SetMinSize(wxSize(560, 260));
  preview->Add(previewGrid_, 1, wxEXPAND | wxALL, 6);
  left->Add(preview, 1, wxEXPAND | wxTOP, 8);

  right->Add(new wxStaticText(this, wxID_ANY, "JSON values and their order in CSV output:"), 0,
             wxBOTTOM, 3);
  auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
  fileRow->Add(new wxButton(this, kLoadId, "Load"), 0);
  fileRow->Add(new wxButton(this, kSaveId, "Save"), 0, wxLEFT, 4);
  right->Add(fileRow, 0, wxBOTTOM, 4);
  auto* listRow = new wxBoxSizer(wxHORIZONTAL);
  definitionsGrid_ = new CReportCtrl;
  definitionsGrid_->Create(RCS_SHOWSELALWAYS | RCS_NOHEADER | RCS_NOSORT | RCS_CELLFOCUS,
                           wxRect(0, 0, 260, 300), this, kDefinitionsGridId, wxBORDER_SUNKEN);
  definitionsGrid_->SetMinSize(wxSize(260, 300));
  listRow->Add(definitionsGrid_, 1, wxEXPAND);
  auto* listButtons = new wxBoxSizer(wxVERTICAL);
  listButtons->AddStretchSpacer();
  listButtons->Add(new wxButton(this, kAddId, "Add"), 0, wxEXPAND);
  listButtons->Add(new wxButton(this, kRemoveId, "Remove"), 0, wxEXPAND | wxTOP, 2);
  up_ = new wxButton(this, kUpId, "Up");
  down_ = new wxButton(this, kDownId, "Down");
  listButtons->Add(up_, 0, wxEXPAND | wxTOP, 12);
  listButtons->Add(down_, 0, wxEXPAND | wxTOP, 2);
  listRow->Add(listButtons, 0, wxEXPAND | wxLEFT, 4);
  right->Add(listRow, 1, wxEXPAND);

  columns->Add(left, 1, wxEXPAND | wxALL, 8);
  columns->Add(right, 0, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 8);
  top->Add(columns, 1, wxEXPAND);

  auto* options = new wxBoxSizer(wxHORIZONTAL);
  auto* separator = new wxStaticBoxSizer(wxHORIZONTAL, this, "Column separator for CSV output");
  const char* separatorNames[] = {"Semicolon", "Comma", "Tabulator"};
  // The ids count up from kSemicolonId, and index i is the separator number stored in the
  // settings.
  for (int i = 0; i < 3; ++i) {
    separators_[i] =
        new wxRadioButton(separator->GetStaticBox(), kSemicolonId + i, separatorNames[i],
                          wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    separator->Add(separators_[i], 0, wxALL, 3);
  }
  options->Add(separator, 0);
  options->Add(new wxStaticText(this, wxID_ANY, "Use encoding:"), 0,
               wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
  encoding_ = new wxChoice(this, kEncodingId);
  // The index of an entry equals its TextEncoding value, which ReadControls relies on when it
  // casts the selection back.
  for (int i = 0; i < kEncodingCount; ++i)
    encoding_->Append(CReportCtrl::ToWx(EncodingToDisplayName(static_cast<TextEncoding>(i))));
  options->Add(encoding_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  headerRow_ = new wxCheckBox(this, kHeaderRowId, "Create header row");
  options->Add(headerRow_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
  top->Add(options, 0, wxLEFT | wxRIGHT, 8);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* configuration = new wxButton(this, kSaveConfigurationId, "Save CLI configuration");
  configuration->SetToolTip(
      "Opens a new JSON document in the editor with configuration data to run JSON to CSV "
      "conversions from the command-line.");
  buttons->Add(configuration, 0);
  buttons->AddStretchSpacer();
  auto* convert = new wxButton(this, wxID_OK, "Convert");
  convert->SetDefault();
  buttons->Add(convert, 0);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxLEFT, 6);
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);

  // Initial values: entry 22 first, then the settings' encoding (one
  // outside the list leaves no selection, and "not set" stays set).
  encoding_->SetSelection(kEncodingAscii);
  encoding_->SetSelection(settings_.encoding >= 0 && settings_.encoding < kEncodingCount
                              ? settings_.encoding
                              : wxNOT_FOUND);
  definitions_ = settings_.columnDefinitions;
  WriteControls();
  FillDefinitionsGrid();
  UpdateStates();
  // Only input given as text is scanned at once, and only when the settings bring no definitions;
  // a file waits for "Scan input". As initialised_ is still false, the ReadControls call inside
  // Scan does nothing.
  if (input_.text && definitions_.empty()) Scan(true);

  // Stores the pointer when the field loses focus. Skip passes the event on, since wxWidgets needs
  // to handle focus changes itself.
  pointer_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    ReadControls();
    event.Skip();
  });
  for (int id : {kCollectDeepId, kLimitOnId})
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { ReadControls(); }, id);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Scan(false); }, kScanId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { UpdatePreview(); }, kUpdatePreviewId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SetPointerFromSelection(); }, kFromSelectionId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { LoadDefinitions(); }, kLoadId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SaveDefinitions(); }, kSaveId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { AddDefinition(); }, kAddId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveDefinitions(); }, kRemoveId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { MoveDefinition(true); }, kUpId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { MoveDefinition(false); }, kDownId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SaveConfiguration(); }, kSaveConfigurationId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        // The settings must hold the last choices before the dialog closes, because the caller
        // converts with them.
        ReadControls();
        EndDialog(wxID_OK);
      },
      wxID_OK);
  Bind(EVT_REPORT_NOTIFY, &LQuorriJSON2CSVDlg::OnGridNotify, this, kDefinitionsGridId);
  // Set last: until then ReadControls returns at once, so half-filled controls can't overwrite the
  // settings.
  initialised_ = true;
}

// Copies settings into controls, apart from the encoding and the definitions, which the
// constructor sets. ChangeValue is used because it sends no text event.
void LQuorriJSON2CSVDlg::WriteControls() {
  pointer_->ChangeValue(CReportCtrl::ToWx(settings_.jsonPointer));
  collectDeep_->SetValue(settings_.collectDeep);
  // A number outside 0 to 2 falls back to 2, the tabulator: both -1 and 7 select that button.
  const int separator = settings_.columnSeparator >= 0 && settings_.columnSeparator < 3
                            ? settings_.columnSeparator
                            : 2;
  separators_[separator]->SetValue(true);
  headerRow_->SetValue(settings_.createHeaderRow);
}

// The one way from the controls into the settings. The methods that convert or save a
// configuration call it first, so they work with what the dialog shows.
void LQuorriJSON2CSVDlg::ReadControls() {
  if (!initialised_) return;
  settings_.jsonPointer = ValueOf(pointer_);
  settings_.collectDeep = collectDeep_->GetValue();
  for (int i = 0; i < 3; ++i)
    if (separators_[i]->GetValue()) settings_.columnSeparator = i;
  settings_.createHeaderRow = headerRow_->GetValue();
  // No selection: the encoding stays as it was ("not set" among others).
  if (encoding_->GetSelection() != wxNOT_FOUND)
    settings_.encoding = static_cast<TextEncoding>(encoding_->GetSelection());
  // Edits, moves and loads change definitions_ alone; this line is where they reach the settings.
  settings_.columnDefinitions = definitions_;
  UpdateStates();
}

// Rebuilds the rows in list order, so row n shows definitions_[n]. The old items are gone
// afterwards, so callers that want a selection must look up the new item by its row.
void LQuorriJSON2CSVDlg::FillDefinitionsGrid() {
  definitionsGrid_->DeleteAllItems();
  DefineOnlyColumn(*definitionsGrid_, u"Column label", 120);
  for (const std::u16string& definition : definitions_) definitionsGrid_->AddItemText(definition);
  definitionsGrid_->Refresh();
}

// Turns the selected items into row numbers, which index definitions_, and sorts them ascending:
// AddDefinition takes the front one as the topmost, and RemoveDefinitions walks them backwards.
// The value -2 ends the grid's selection walk.
std::vector<int> LQuorriJSON2CSVDlg::SelectedRows() const {
  std::vector<int> rows;
  for (int item = definitionsGrid_->GetFirstSelectedItem(); item != -2;
       item = definitionsGrid_->GetNextSelectedItem(item))
    rows.push_back(definitionsGrid_->GetRowOfItem(item));
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Up and Down need exactly one selected row, as MoveDefinition does. "Set from selection" needs
// the callback that supplies a pointer.
void LQuorriJSON2CSVDlg::UpdateStates() {
  fromSelection_->Enable(static_cast<bool>(input_.pointerAtCaret));
  const bool one = SelectedRows().size() == 1;
  up_->Enable(one);
  down_->Enable(one);
}

// Called back by the converter that RunConversion sets up. The title changes at 500, 1000, 1500
// and so on, not at 0, and only during a scan, so a preview leaves it alone.
void LQuorriJSON2CSVDlg::OnRowWritten(std::int32_t rowsBefore) {
  if (scanning_ && rowsBefore > 0 && rowsBefore % 500 == 0)
    SetTitle(CReportCtrl::ToWx(
        FormatText(u"Scanning JSON input ... Creating line at %d", static_cast<int>(rowsBefore))));
}

// Converts the input into the buffer with the settings as they stand, so callers set or clear the
// definitions beforehand. Returns false when there is no input or the run fails; the labels are
// filled only on success.
bool LQuorriJSON2CSVDlg::RunConversion(int rowLimit, LMemChunkBuffer& output,
                                       std::vector<std::u16string>* labels) {
  std::unique_ptr<LJSONParseCall> call;
  // Text in memory comes before the file. Empty text falls through to the path, and with no
  // existing file either, nothing is run.
  if (input_.text && !input_.text->empty())
    call = std::make_unique<LJSONParseCall>(*input_.text);
  else if (!input_.path.empty() && PathExists(input_.path))
    call = std::make_unique<LJSONParseCall>(LJSONParseCall::kFile, input_.path);
  else
    return false;
  wxBusyCursor wait;
  LCSVOutputFromJSON converter(nullptr, &output, settings_);
  converter.SetCallbacks(this);
  converter.SetRowLimit(rowLimit);
  if (!converter.Run(*call)) return false;
  // Copied out here because the converter, and its labels with it, ends with this method.
  if (labels)
    labels->assign(converter.GetColumnLabels().begin(), converter.GetColumnLabels().end());
  return true;
}

// Replaces the definitions by the labels a conversion finds. The settings' list is emptied for the
// run and put back if it fails; on success the new list goes into definitions_, the grid and the
// settings together.
void LQuorriJSON2CSVDlg::Scan(bool initial) {
  ReadControls();
  const int limit = ScanRowLimit(limitOn_->GetValue(), ValueOf(limit_));
  // The scan collects every label: no definitions while it runs.
  const std::vector<std::u16string> kept = settings_.columnDefinitions;
  settings_.columnDefinitions.clear();
  LMemChunkBuffer output;
  std::vector<std::u16string> labels;
  // Lets OnRowWritten show progress; switched off right after the run, before the title is
  // restored.
  scanning_ = true;
  const bool ran = RunConversion(limit, output, &labels);
  scanning_ = false;
  SetTitle(title_);
  // On failure definitions_ and the grid have not been touched yet, so restoring the settings'
  // list brings all three back in step.
  if (!ran) {
    settings_.columnDefinitions = kept;
    return;
  }
  definitions_.clear();
  // The scan at opening drops its result above 999 labels: 1000 leave the list empty, while "Scan
  // input" takes them all.
  if (!initial || labels.size() <= 999) definitions_ = labels;
  FillDefinitionsGrid();
  settings_.columnDefinitions = definitions_;
  // The old preview rows belong to the former definitions, so they go until the next preview.
  previewGrid_->DeleteAllItems();
  UpdateStates();
}

// Converts up to 50 rows into memory and reads the CSV back, so the grid shows what separator and
// header settings really produce. If the conversion fails, the former preview stays.
void LQuorriJSON2CSVDlg::UpdatePreview() {
  ReadControls();
  LMemChunkBuffer output;
  if (!RunConversion(kPreviewRowLimit, output, nullptr)) return;
  SetTitle(title_);
  previewGrid_->DeleteAllItems();
  while (previewGrid_->GetColumnCount() > 0)
    previewGrid_->UndefineColumn(previewGrid_->GetColumnCount() - 1);
  // The old rows and columns are already gone here, so without definitions the grid stays empty.
  if (definitions_.empty()) return;
  for (std::size_t i = 0; i < definitions_.size(); ++i) {
    structSUBITEM column;
    column.width = 100;
    column.minWidth = 20;
    column.text = PreviewHeaderText(definitions_[i]);
    previewGrid_->DefineColumn(static_cast<int>(i), column);
    previewGrid_->ActivateColumn(static_cast<int>(i), static_cast<int>(i));
  }
  LCSVReader reader;
  // The reader must be told the same separator and header choice the converter just wrote with, or
  // the fields would split differently.
  reader.SetSeparator(settings_.columnSeparator);
  reader.SetFirstRowIsHeader(settings_.createHeaderRow);
  // Reads from the buffer instead of a path. The buffer is declared before the reader and so is
  // destroyed after it.
  if (!reader.Open(u"", &output, nullptr)) return;
  reader.LoadLineRange(0, 20000);
  std::vector<std::u16string> fields;
  // The header record is read and dropped, as the captions already come from definitions_.
  if (settings_.createHeaderRow) reader.ReadNextRecord(fields);
  // Ends after 20 rows, when no record is left, or at a record without fields; fields[0] below
  // therefore exists.
  for (int shown = 0; shown < kPreviewRows && reader.ReadNextRecord(fields) && !fields.empty();
       ++shown) {
    const int item = previewGrid_->AddItemText(PreviewCellText(fields[0]));
    // Field 0 made the row, so this starts at 1. With 3 definitions and 5 fields it fills columns
    // 1 and 2 and leaves the rest out, as no column exists for them.
    for (std::size_t i = 1; i < fields.size() && i < definitions_.size(); ++i)
      previewGrid_->SetItemText(item, static_cast<int>(i), PreviewCellText(fields[i]));
  }
  previewGrid_->Refresh();
}

// An empty answer keeps the pointer typed so far. ChangeValue alters the field only; the settings
// get the pointer with the next ReadControls.
void LQuorriJSON2CSVDlg::SetPointerFromSelection() {
  if (!input_.pointerAtCaret) return;
  const std::u16string pointer = input_.pointerAtCaret();
  if (pointer.empty()) return;
  pointer_->ChangeValue(CReportCtrl::ToWx(pointer));
}

// Asks for a file, loads it and parses it into a local list. Cancelling, a loading error or
// unsuitable JSON each return before definitions_ is replaced, so the present list survives.
void LQuorriJSON2CSVDlg::LoadDefinitions() {
  std::u16string path;
  if (!dialogs_.AskOpenPath(path, u"Select column definitions as JSON file",
                            {{u"JSON files (*.json)", u"*.json"}, {u"All files (*.*)", u"*.*"}}))
    return;
  std::u16string text, error;
  int code = 0;
  TextEncoding encoding = kEncodingNotSet;
  bool mark = false, bigEndian = false;
  if (!LoadTextFile(path, text, error, code, 0, encoding, mark, bigEndian, kDefinitionsFileLimit)) {
    dialogs_.Ask(u"File loading error:\n" + error, LQuestion::Ok, LMessageIcon::Error);
    return;
  }
  wxBusyCursor wait;
  std::vector<std::u16string> read;
  if (!ReadColumnDefinitions(text, read)) {
    dialogs_.Ask(
        u"The column definitions can't be parsed successfully.\nMaybe there is no top-level "
        u"JSON array.",
        LQuestion::Ok, LMessageIcon::Error);
    return;
  }
  definitions_ = std::move(read);
  FillDefinitionsGrid();
  UpdateStates();
}

// The path goes into the question as the suggested name and is then the one written to. The file
// gets definitions_ as it stands, in UTF-8; only a failed write is reported.
void LQuorriJSON2CSVDlg::SaveDefinitions() {
  std::u16string path = ColumnDefinitionsFileName(input_.path);
  if (!dialogs_.AskSaveFilePath(
          path, u"Save list of columns as JSON array",
          {{u"JSON Files (*.json)", u"*.json"}, {u"All Files (*.*)", u"*.*"}}))
    return;
  std::u16string error;
  if (!WriteTextFileWithEncoding(ColumnDefinitionsFileText(definitions_), nullptr, kEncodingUtf8,
                                 false, path, error, false, false))
    dialogs_.Ask(u"Error on saving JSON output:\n" + path + u"\n\n" + error, LQuestion::Ok,
                 LMessageIcon::Error);
}

void LQuorriJSON2CSVDlg::AddDefinition() {
  const std::vector<int> rows = SelectedRows();
  // Inserts before the topmost selected row, or at the end with none selected: rows 2 and 4
  // selected give position 2.
  const int at = rows.empty() ? static_cast<int>(definitions_.size()) : rows.front();
  definitions_.insert(definitions_.begin() + at, u"new column");
  FillDefinitionsGrid();
  // Looked up after the refill, because the grid's items were made anew. Selecting takes an item,
  // while BeginEdit below takes the row.
  const int item = definitionsGrid_->GetItemOfRow(at);
  definitionsGrid_->SelectItem(item, false);
  definitionsGrid_->EnsureVisible(item, false);
  definitionsGrid_->SetFocus();
  // Opens the new entry for typing at once. The result arrives in OnGridNotify; after Escape the
  // entry stays as "new column".
  definitionsGrid_->BeginEdit(at, 0, kEditKeyEnter);
  UpdateStates();
}

void LQuorriJSON2CSVDlg::RemoveDefinitions() {
  std::vector<int> rows = SelectedRows();
  // Goes from the last row to the first, so an erase doesn't shift rows still to come: with rows 1
  // and 3, erasing 3 first leaves 1 in place.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    if (*row >= 0 && *row < static_cast<int>(definitions_.size()))
      definitions_.erase(definitions_.begin() + *row);
  FillDefinitionsGrid();
  UpdateStates();
}

// Swaps the one selected definition with its neighbour. At either end of the list the neighbour
// falls outside it and nothing changes.
void LQuorriJSON2CSVDlg::MoveDefinition(bool up) {
  const std::vector<int> rows = SelectedRows();
  if (rows.size() != 1) return;
  const int row = rows.front();
  const int other = up ? row - 1 : row + 1;
  if (other < 0 || other >= static_cast<int>(definitions_.size())) return;
  std::swap(definitions_[row], definitions_[other]);
  FillDefinitionsGrid();
  // The selection follows the moved definition to its new row, so pressing the button again moves
  // it further.
  definitionsGrid_->SelectItem(definitionsGrid_->GetItemOfRow(other), false);
  definitionsGrid_->SetFocus();
  UpdateStates();
}

// Hands the settings as text to the callback that opens a document. ReadControls comes first so
// the text holds the present choices; without a callback nothing is opened.
void LQuorriJSON2CSVDlg::SaveConfiguration() {
  ReadControls();
  // The input path comes first; the document's path serves only when that is empty, and only to
  // form the name.
  const std::u16string source = !input_.path.empty() ? input_.path : input_.documentPath;
  const std::u16string name = MakeJSON2CSVConfigurationName(source);
  if (input_.openDocument) input_.openDocument(name, settings_.ToConfigurationText());
}

// Keeps the dialog in step with the grid: a new selection updates the buttons, and a finished edit
// goes into definitions_.
void LQuorriJSON2CSVDlg::OnGridNotify(LReportNotifyEvent& event) {
  if (event.Code() == RCN_SELECTIONCHANGED) {
    UpdateStates();
  } else if (event.Code() == RCN_ENDEDIT) {
    // The list takes the whole text; the grid shows what its cell keeps.
    const structNOTIFYEDIT& edit = event.Edit();
    const int row = definitionsGrid_->GetRowOfItem(edit.item);
    // Escape keeps the old definition. The row is checked against the list because it is used as
    // an index into it.
    if (edit.key != kEditKeyEscape && edit.text && row >= 0 &&
        row < static_cast<int>(definitions_.size()))
      definitions_[row] = *edit.text;
  }
}
