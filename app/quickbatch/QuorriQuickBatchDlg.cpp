/*
 * Builds the batch settings dialog, keeps its controls and values_ in step, and runs a test batch
 * on a worker thread. An edit goes through OnValueChanged: the controls are read into values_, the
 * enabled states are set, then settings_ and unit_ are rebuilt and shown as XML. Going the other
 * way, loaded or kept values are written to the controls while updating_ blocks that path. The
 * test run writes its settings to a temporary file, and the worker reports back through events
 * queued to the window. Closing by any of the handled ways stores the values and path histories
 * for the next opening.
 */
#include "app/quickbatch/QuorriQuickBatchDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "app/quickbatch/LQuickBatchHostInterface.h"
#include "dialogs/QuorriTransformOutputDlg.h"
#include "dialogs/controls/WxText.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextFormat.h"
#include "frame/LUserQuestions.h"
#include "platform/UserRegistry.h"

namespace {

// Both events carry the worker's reports to the GUI thread: the first holds a piece of text as its
// string, the second the exit code as its int.
wxDEFINE_EVENT(kEvtConsoleOutput, wxThreadEvent);
wxDEFINE_EVENT(kEvtConsoleFinished, wxThreadEvent);

constexpr int kStyleCount = 128;
// The upper bound that ReadControls checks; the texts of the two messages about the limit repeat
// the number, so they must change with it.
constexpr int kMaximumErrorLimit = 9999;

// Takes red from the top byte, green from the middle and blue from the low one, so 0x804000
// becomes wxColour(128, 64, 0).
wxColour Rgb(unsigned value) {
  return wxColour((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// Shared by the preview (xml true: lexer colours, no wrapping, a horizontal scroll bar) and the
// test output (xml false: plain text wrapped at words). The control ends up read-only, so code
// that changes its text must lift that first.
void SetUpEditingComponent(wxStyledTextCtrl& edit, const wxFont& font, bool xml) {
  edit.SetCodePage(wxSTC_CP_UTF8);
  edit.SetEOLMode(wxSTC_EOL_LF);
  edit.SetMarginWidth(0, 0);
  edit.SetMarginWidth(1, 0);
  edit.SetWrapMode(xml ? wxSTC_WRAP_NONE : wxSTC_WRAP_WORD);
  edit.SetUseHorizontalScrollBar(xml);
  edit.SetTabWidth(xml ? 2 : 4);
  edit.SetUseTabs(false);
  // System colours let the default text follow the desktop theme; the XML colours further down are
  // fixed.
  const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  edit.StyleSetFont(wxSTC_STYLE_DEFAULT, font);
  edit.StyleSetForeground(wxSTC_STYLE_DEFAULT, text);
  edit.StyleSetBackground(wxSTC_STYLE_DEFAULT, back);
  // Copies the default style to all the other styles. It therefore has to come after the default
  // font and colours are set and before the XML styles, which it would otherwise wipe out.
  edit.StyleClearAll();
  if (xml) {
    edit.SetLexer(wxSTC_LEX_XML);
    struct LXMLStyle {
      int style;
      unsigned colour;
      bool bold;
    };
    const LXMLStyle styles[] = {
        {1, 0x0000A0, true},   {2, 0xA00000, true},   {3, 0x800080, false},  {4, 0xA00000, false},
        {5, 0x804000, false},  {6, 0x008000, false},  {7, 0x008000, false},  {9, 0x606060, false},
        {10, 0x008080, false}, {17, 0x606060, false}, {18, 0x800000, false},
    };
    // Only colour and weight are set for each style; font and background stay as StyleClearAll
    // copied them from the default.
    for (const LXMLStyle& s : styles) {
      edit.StyleSetForeground(s.style, Rgb(s.colour));
      edit.StyleSetBold(s.style, s.bold);
    }
  } else {
    edit.SetLexer(wxSTC_LEX_NULL);
  }
  edit.SetReadOnly(true);
}

// A chosen save path without an extension gets ".xml".
std::u16string WithXMLExtension(std::u16string path) {
  // The dot is looked for in the file name alone, so one in a folder name does not count as an
  // extension. A name "log" gives "log.xml", while "log.txt" stays as it is, as does any other
  // name with a dot in it. The folder result is not needed.
  std::u16string folder;
  const std::u16string name = SplitPathFileAndFolder(path, folder);
  if (name.find(u'.') == std::u16string::npos) path += u".xml";
  return path;
}

}  // namespace

// The worker reaches the dialog only through this channel: the dialog clears
// `target` (under the lock) before it goes, and the worker's texts then go
// nowhere.
struct QuorriQuickBatchDlg::LWorkerChannel : LConsoleBatchReceiver {
  // Guards target, which the GUI thread clears while the worker may be about to use it.
  std::mutex lock;
  // Not owned. Null means that no window is listening and reports are dropped.
  wxEvtHandler* target = nullptr;

  // Runs on the worker thread, so it must not touch a control and only queues an event. The lock
  // is held until the event is queued; otherwise the dialog could clear target and go between the
  // null check and the call.
  void OnConsoleOutput(std::u16string text) override {
    std::lock_guard<std::mutex> hold(lock);
    if (!target) return;
    auto* event = new wxThreadEvent(kEvtConsoleOutput);
    event->SetString(ToWx(text));
    // QueueEvent may be called from another thread and takes ownership of the event, so it is not
    // deleted here.
    target->QueueEvent(event);
  }
  // Queued behind the output events sent before it, so the window handles the final exit code
  // after the text that preceded it.
  void OnConsoleFinished(int exitCode) override {
    std::lock_guard<std::mutex> hold(lock);
    if (!target) return;
    auto* event = new wxThreadEvent(kEvtConsoleFinished);
    event->SetInt(exitCode);
    target->QueueEvent(event);
  }
};

QuorriQuickBatchDlg::QuorriQuickBatchDlg(LQuickBatchHostInterface* host, wxWindow* parent,
                                         LUserQuestions& dialogs, std::u16string stateKey)
    : wxDialog(parent, wxID_ANY, "Batch settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      host_(host),
      dialogs_(dialogs),
      stateKey_(std::move(stateKey)) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  // Each group is appended to the left column in the order of the calls. Its controls take the
  // group's static box as parent, not the dialog.
  auto group = [&](const char* title) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
    left->Add(box, 0, wxEXPAND | wxBOTTOM, 6);
    return box;
  };
  auto row = [](wxStaticBoxSizer* box) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    box->Add(sizer, 0, wxEXPAND | wxALL, 3);
    return sizer;
  };
  auto label = [&](wxWindow* parentWindow, const char* text) {
    return new wxStaticText(parentWindow, wxID_ANY, text);
  };
  auto browse = [&](wxWindow* parentWindow, int id) {
    return new wxButton(parentWindow, id, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  };

  // Start folder.
  wxStaticBoxSizer* start = group("Start folder for batch");
  wxWindow* sb = start->GetStaticBox();
  wxBoxSizer* r = row(start);
  r->Add(label(sb, "Path:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  folder_ = new wxComboBox(sb, kFolderId, "", wxDefaultPosition, wxSize(300, -1));
  r->Add(folder_, 1, wxALIGN_CENTER_VERTICAL);
  r->Add(browse(sb, kBrowseFolderId), 0, wxLEFT, 4);
  skipSubfolders_ = new wxCheckBox(sb, kSkipSubfoldersId, "Skip subfolders");
  start->Add(skipSubfolders_, 0, wxALL, 3);
  r = row(start);
  r->Add(label(sb, "Type:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  type_ = new wxChoice(sb, kTypeId);
  r->Add(type_, 1);
  r = row(start);
  r->Add(label(sb, "File extensions:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  extensions_ = new wxTextCtrl(sb, kExtensionsId);
  r->Add(extensions_, 1);

  // Options.
  wxStaticBoxSizer* options = group("Options");
  wxWindow* ob = options->GetStaticBox();
  reportOnlyInvalid_ = new wxCheckBox(ob, kReportOnlyInvalidId, "Report only invalid files");
  options->Add(reportOnlyInvalid_, 0, wxALL, 3);
  r = row(options);
  omitTime_ = new wxCheckBox(ob, kOmitTimeId, "Omit time in log");
  r->Add(omitTime_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  r->Add(label(ob, "Date format:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  dateFormat_ = new wxChoice(ob, kDateFormatId);
  r->Add(dateFormat_, 1);
  omitResults_ = new wxCheckBox(ob, kOmitResultsId, "Omit detailed results in log");
  options->Add(omitResults_, 0, wxALL, 3);
  r = row(options);
  useErrorLimit_ = new wxCheckBox(ob, kUseErrorLimitId, "Limit number of errors to");
  r->Add(useErrorLimit_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  // The validator lets only digits be typed, which rules out a minus sign. The length allows five
  // digits, so 12000 can be entered; ReadControls is what flags it as out of range.
  errorLimit_ = new wxTextCtrl(ob, kErrorLimitId, "0", wxDefaultPosition, wxSize(70, -1), 0,
                               wxTextValidator(wxFILTER_DIGITS));
  errorLimit_->SetMaxLength(5);
  r->Add(errorLimit_, 0);
  cacheGrammars_ = new wxCheckBox(ob, kCacheGrammarsId, "Cache loaded Schemas");
  options->Add(cacheGrammars_, 0, wxALL, 3);
  useExternalSchema_ =
      new wxCheckBox(ob, kUseExternalSchemaId,
                     "Use external schema (W3C, Schematron, RelaxNG, JSON Schema) for validation:");
  options->Add(useExternalSchema_, 0, wxALL, 3);
  r = row(options);
  externalSchema_ = new wxComboBox(ob, kExternalSchemaId, "", wxDefaultPosition, wxSize(300, -1));
  r->Add(externalSchema_, 1);
  // This button is kept in a member, unlike the ones for the start folder and the log, because
  // UpdateControlStates enables and disables it.
  browseSchema_ = browse(ob, kBrowseSchemaId);
  r->Add(browseSchema_, 0, wxLEFT, 4);

  wxStaticBoxSizer* schematron = group("Schematron");
  schematronReferenced_ = new wxCheckBox(schematron->GetStaticBox(), kSchematronReferencedId,
                                         "Use only Schemas referenced in XML files");
  schematron->Add(schematronReferenced_, 0, wxALL, 3);

  // Output file.
  wxStaticBoxSizer* output = group("Output file settings");
  wxWindow* lb = output->GetStaticBox();
  output->Add(label(lb, "Log file:"), 0, wxLEFT | wxTOP, 3);
  r = row(output);
  logPath_ = new wxComboBox(lb, kLogPathId, "", wxDefaultPosition, wxSize(300, -1));
  r->Add(logPath_, 1);
  r->Add(browse(lb, kBrowseLogId), 0, wxLEFT, 4);
  r = row(output);
  useXInclude_ = new wxCheckBox(lb, kUseXIncludeId, "Use XInclude in log");
  r->Add(useXInclude_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  r->Add(label(lb, "Output format:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  logFormat_ = new wxChoice(lb, kLogFormatId);
  r->Add(logFormat_, 1);
  r = row(output);
  transformOutput_ = new wxCheckBox(lb, kTransformOutputId, "Transform output file");
  r->Add(transformOutput_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  configureTransform_ = new wxButton(lb, kConfigureTransformId, "Configure...");
  r->Add(configureTransform_, 0);

  wxStaticBoxSizer* file = group("Creation of batch settings file");
  wxWindow* fb = file->GetStaticBox();
  saveSettingsXML_ = new wxCheckBox(fb, kSaveSettingsXMLId, "Save settings XML");
  file->Add(saveSettingsXML_, 0, wxALL, 3);
  r = row(file);
  settingsPath_ = new wxComboBox(fb, kSettingsPathId, "", wxDefaultPosition, wxSize(300, -1));
  r->Add(settingsPath_, 1);
  browseSettings_ = browse(fb, kBrowseSettingsId);
  r->Add(browseSettings_, 0, wxLEFT, 4);
  saveSettings_ = new wxButton(fb, kSaveSettingsId, "Save settings");
  file->Add(saveSettings_, 0, wxALL, 3);

  openLogFile_ = new wxCheckBox(this, kOpenLogFileId, "Open log file after batch has started");
  left->Add(openLogFile_, 0, wxALL, 3);
  notify_ = new wxCheckBox(this, kNotifyId, "Notify when finished");
  left->Add(notify_, 0, wxALL, 3);

  // The right column: the preview and the test run; it takes the width the
  // dialog gains.
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(label(this, "Settings XML preview"), 0, wxBOTTOM, 3);
  const wxFont dialogFont = GetFont();
  wxFont previewFont = dialogFont;
  previewFont.SetPointSize(dialogFont.GetPointSize() + 1);
  // The preview and the test output share the height of the right column three to two, as the
  // proportions given to the sizer say.
  preview_ = new wxStyledTextCtrl(this, kPreviewId, wxDefaultPosition, wxSize(460, 300));
  SetUpEditingComponent(*preview_, previewFont, true);
  right->Add(preview_, 3, wxEXPAND);
  // Without automatic resizing the note keeps the width of the column whatever text
  // UpdateSettingsPreview puts in it.
  note_ =
      new wxStaticText(this, kNoteId, "", wxDefaultPosition, wxSize(460, -1), wxST_NO_AUTORESIZE);
  right->Add(note_, 0, wxEXPAND | wxTOP | wxBOTTOM, 3);
  auto* test = new wxStaticBoxSizer(wxVERTICAL, this, "Test output");
  wxFont outputFont(wxFontInfo(dialogFont.GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
  testOutput_ = new wxStyledTextCtrl(test->GetStaticBox(), kTestOutputId, wxDefaultPosition,
                                     wxSize(460, 160));
  SetUpEditingComponent(*testOutput_, outputFont, false);
  test->Add(testOutput_, 1, wxEXPAND | wxALL, 3);
  status_ = new wxStaticText(test->GetStaticBox(), kStatusId, "Ready.", wxDefaultPosition,
                             wxDefaultSize, wxST_NO_AUTORESIZE);
  test->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT, 3);
  progress_ =
      new wxGauge(test->GetStaticBox(), kProgressId, 100, wxDefaultPosition, wxSize(-1, 14));
  test->Add(progress_, 0, wxEXPAND | wxALL, 3);
  right->Add(test, 2, wxEXPAND);

  columns->Add(left, 0, wxEXPAND | wxALL, 8);
  columns->Add(right, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 8);
  top->Add(columns, 1, wxEXPAND);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  loadSettings_ = new wxButton(this, kLoadSettingsId, "Load settings");
  buttons->Add(loadSettings_, 0, wxRIGHT, 6);
  buttons->AddStretchSpacer();
  testBatch_ = new wxButton(this, kTestBatchId, "Test batch");
  buttons->Add(testBatch_, 0, wxRIGHT, 6);
  // The standard ids let the toolkit treat the two buttons as OK and Cancel, for the Enter and
  // Escape keys among others, while the handlers bound below decide what happens.
  runBatch_ = new wxButton(this, wxID_OK, "Run batch");
  runBatch_->SetDefault();
  buttons->Add(runBatch_, 0, wxRIGHT, 6);
  cancel_ = new wxButton(this, wxID_CANCEL, "Cancel");
  buttons->Add(cancel_, 0);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  SetSizerAndFit(top);
  // Only the width changes, and never below the width at start.
  SetMinSize(GetSize());
  // The width of -1 means no upper limit. With the minimum set to the same height, the height is
  // fixed and the user can only widen the window.
  SetMaxSize(wxSize(-1, GetSize().GetHeight()));

  // The lists are filled in the order of the name tables because the position of an entry is the
  // value stored: ReadControls takes the selection index as batchType, dateFormat or logFormat.
  // Reordering a table would change the meaning of values already kept.
  for (const char16_t* name : kQuickBatchTypeNames) type_->Append(ToWx(name));
  for (const char16_t* name : kQuickBatchDateFormatNames) dateFormat_->Append(ToWx(name));
  for (const char16_t* name : kQuickBatchLogFormatNames) logFormat_->Append(ToWx(name));

  // One handler serves all the inputs, as ReadControls reads the whole dialog again rather than
  // the control that changed. A new input must be bound here and added to both ReadControls and
  // ShowValues.
  const auto changed = [this](wxCommandEvent&) { OnValueChanged(); };
  for (wxCheckBox* box :
       {skipSubfolders_, reportOnlyInvalid_, omitTime_, omitResults_, useErrorLimit_, useXInclude_,
        saveSettingsXML_, openLogFile_, transformOutput_, schematronReferenced_, cacheGrammars_,
        notify_, useExternalSchema_})
    box->Bind(wxEVT_CHECKBOX, changed);
  errorLimit_->Bind(wxEVT_TEXT, changed);
  extensions_->Bind(wxEVT_TEXT, changed);
  for (wxComboBox* combo : {folder_, logPath_, settingsPath_, externalSchema_}) {
    combo->Bind(wxEVT_TEXT, changed);
    combo->Bind(wxEVT_COMBOBOX, changed);
  }
  // Skip passes the event on, since the native control needs the focus change for itself.
  folder_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    OnValueChanged();
    event.Skip();
  });
  for (wxChoice* list : {type_, dateFormat_, logFormat_}) list->Bind(wxEVT_CHOICE, changed);

  // These handlers do not skip the event, so the standard wxDialog handling of OK and Cancel does
  // not run as well and close the window when a handler has refused.
  Bind(wxEVT_BUTTON, &QuorriQuickBatchDlg::OnRunBatch, this, wxID_OK);
  Bind(wxEVT_BUTTON, &QuorriQuickBatchDlg::OnCancel, this, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &QuorriQuickBatchDlg::OnClose, this);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { RunTestBatch(); }, kTestBatchId);
  Bind(wxEVT_BUTTON, &QuorriQuickBatchDlg::OnSaveSettings, this, kSaveSettingsId);
  Bind(wxEVT_BUTTON, &QuorriQuickBatchDlg::OnLoadSettings, this, kLoadSettingsId);
  Bind(wxEVT_BUTTON, &QuorriQuickBatchDlg::OnBrowseFolder, this, kBrowseFolderId);
  Bind(wxEVT_BUTTON, &QuorriQuickBatchDlg::OnBrowseSchema, this, kBrowseSchemaId);
  Bind(wxEVT_BUTTON, &QuorriQuickBatchDlg::OnBrowseLog, this, kBrowseLogId);
  Bind(wxEVT_BUTTON, &QuorriQuickBatchDlg::OnBrowseSettings, this, kBrowseSettingsId);
  Bind(wxEVT_BUTTON, &QuorriQuickBatchDlg::OnConfigureTransform, this, kConfigureTransformId);
  // The worker's events arrive here on the GUI thread, where the controls may be changed.
  Bind(kEvtConsoleOutput, &QuorriQuickBatchDlg::OnWorkerOutput, this);
  Bind(kEvtConsoleFinished, &QuorriQuickBatchDlg::OnWorkerFinished, this);
}

QuorriQuickBatchDlg::~QuorriQuickBatchDlg() {
  // A test still running ends with the window: the worker's texts go
  // nowhere, the program is stopped and its settings file removed.
  if (channel_) {
    // The lock is released at the end of this block, before the join. Held longer, a worker
    // waiting for it in OnConsoleOutput could never end, and the join would wait forever.
    std::lock_guard<std::mutex> hold(channel_->lock);
    channel_->target = nullptr;
  }
  // The worker reads this flag through a plain pointer into the dialog, so the join has to finish
  // before the members are destroyed. Destroying a thread object that is still joinable would also
  // end the program.
  stopWorker_ = true;
  if (worker_.joinable()) worker_.join();
}

bool QuorriQuickBatchDlg::TransferDataToWindow() {
  // The default extension is put in before the kept state is loaded, so a kept state replaces it.
  if (values_.fileExtensions.empty()) values_.fileExtensions = u"xml";
  LoadState();
  ShowValues();
  UpdateControlStates();
  // A settings file that loads has already refreshed the preview inside LoadBatchSettingsFile. The
  // call here covers the two other cases: no file was given, or it did not load and the values
  // shown before stand.
  if (pathToLoad_.empty() || !LoadBatchSettingsFile(pathToLoad_)) UpdateSettingsPreview();
  return true;
}

// Values and controls ---------------------------------------------------------

void QuorriQuickBatchDlg::ReadControls() {
  // Overwrites every value that has a control in this window. The stylesheet and result paths of
  // the transformation have none, so they keep what the configuration dialog, the kept state or a
  // loaded file gave them.
  values_.startFolder = FromWx(folder_->GetValue());
  values_.skipSubfolders = skipSubfolders_->GetValue();
  // Without a selection the type is -1, which ShowValues and LoadState both treat as out of range.
  // The two other lists fall back to 0 instead.
  values_.batchType = type_->GetSelection() == wxNOT_FOUND ? -1 : type_->GetSelection();
  values_.fileExtensions = FromWx(extensions_->GetValue());
  values_.reportOnlyInvalid = reportOnlyInvalid_->GetValue();
  values_.omitTime = omitTime_->GetValue();
  values_.dateFormat = dateFormat_->GetSelection() == 1 ? 1 : 0;
  values_.omitDetailedResults = omitResults_->GetValue();
  values_.useErrorLimit = useErrorLimit_->GetValue();
  long limit = 0;
  const wxString limitText = errorLimit_->GetValue();
  // Only notes whether the limit is acceptable; the callers of BuildBatchFromControls decide
  // whether to go on. Empty text does not convert and so counts as invalid.
  errorLimitValid_ = limitText.ToLong(&limit) && limit >= 0 && limit <= kMaximumErrorLimit;
  // The number kept has a wider range than the number accepted. Typing 12000 stores 12000 but
  // leaves errorLimitValid_ false, while an empty field stores 0.
  values_.errorLimit =
      limitText.ToLong(&limit) && limit >= 0 && limit <= 99999 ? static_cast<int>(limit) : 0;
  values_.cacheGrammars = cacheGrammars_->GetValue();
  values_.useExternalSchema = useExternalSchema_->GetValue();
  values_.externalSchemaPath = FromWx(externalSchema_->GetValue());
  values_.schematronUseReferenced = schematronReferenced_->GetValue();
  values_.logPath = FromWx(logPath_->GetValue());
  values_.useXInclude = useXInclude_->GetValue();
  values_.logFormat = logFormat_->GetSelection() == wxNOT_FOUND ? 0 : logFormat_->GetSelection();
  values_.transformOutput = transformOutput_->GetValue();
  values_.saveSettingsXML = saveSettingsXML_->GetValue();
  values_.settingsPath = FromWx(settingsPath_->GetValue());
  values_.openLogFile = openLogFile_->GetValue();
  values_.notifyUser = notify_->GetValue();
}

void QuorriQuickBatchDlg::ShowValues() {
  // Setting the controls one by one could raise change events. With this flag OnValueChanged
  // returns at once; otherwise it would read half-filled controls back into values_ and lose what
  // has yet to be shown.
  updating_ = true;
  folder_->ChangeValue(ToWx(values_.startFolder));
  skipSubfolders_->SetValue(values_.skipSubfolders);
  // An index outside the list leaves the selection alone, and the next ReadControls then stores
  // whatever the list shows.
  if (values_.batchType >= 0 && values_.batchType < kQuickBatchTypeCount)
    type_->SetSelection(values_.batchType);
  extensions_->ChangeValue(ToWx(values_.fileExtensions));
  reportOnlyInvalid_->SetValue(values_.reportOnlyInvalid);
  omitTime_->SetValue(values_.omitTime);
  if (values_.dateFormat >= 0 && values_.dateFormat < 2)
    dateFormat_->SetSelection(values_.dateFormat);
  omitResults_->SetValue(values_.omitDetailedResults);
  useErrorLimit_->SetValue(values_.useErrorLimit);
  errorLimit_->ChangeValue(wxString::Format("%d", values_.errorLimit));
  cacheGrammars_->SetValue(values_.cacheGrammars);
  useExternalSchema_->SetValue(values_.useExternalSchema);
  schematronReferenced_->SetValue(values_.schematronUseReferenced);
  useXInclude_->SetValue(values_.useXInclude);
  if (values_.logFormat >= 0 && values_.logFormat < 3) logFormat_->SetSelection(values_.logFormat);
  transformOutput_->SetValue(values_.transformOutput);
  saveSettingsXML_->SetValue(values_.saveSettingsXML);
  openLogFile_->SetValue(values_.openLogFile);
  notify_->SetValue(values_.notifyUser);
  RefillHistories();
  updating_ = false;
}

void QuorriQuickBatchDlg::RefillHistories() {
  // ShowValues calls this with the flag already set and the browse handlers call it with the flag
  // clear, so the earlier state is put back instead of plain false.
  const bool wasUpdating = updating_;
  updating_ = true;
  const auto refill = [](wxComboBox* combo, const std::vector<std::u16string>& history,
                         const std::u16string& value) {
    // Clearing a combo box also empties its text field, so the value is written again after the
    // entries. It comes from values_, which must therefore be up to date before this call.
    combo->Clear();
    for (const std::u16string& entry : history) combo->Append(ToWx(entry));
    combo->ChangeValue(ToWx(value));
  };
  refill(folder_, folderHistory_, values_.startFolder);
  refill(logPath_, logPathHistory_, values_.logPath);
  refill(settingsPath_, settingsPathHistory_, values_.settingsPath);
  refill(externalSchema_, externalSchemaHistory_, values_.externalSchemaPath);
  updating_ = wasUpdating;
}

void QuorriQuickBatchDlg::OnValueChanged() {
  // Set while the program itself fills the controls, see ShowValues.
  if (updating_) return;
  ReadControls();
  // UpdateControlStates works on values_ and not on the controls, so it has to follow
  // ReadControls.
  UpdateControlStates();
  UpdateSettingsPreview();
}

void QuorriQuickBatchDlg::LoadState() {
  // State already loaded or saved is used directly and the registry is not read. If there is no
  // such state and no key, or the read fails, the values and histories stay as they are.
  LQuickBatchDlgState& state = QuickBatchDialogState();
  if (!state.loaded) {
    if (stateKey_.empty() ||
        !state.ReadFromStore(platform::UserRegistry::ForCurrentUser(), stateKey_))
      return;
  }
  // The three list indices are set aside because the next assignment replaces values_ as a whole.
  // A kept dateFormat of 5, for example, is out of range and gives way to the index held before.
  const int type = values_.batchType;
  const int dateFormat = values_.dateFormat;
  const int logFormat = values_.logFormat;
  values_ = state.values;
  // Indices out of range keep the lists' selections.
  if (values_.batchType < 0 || values_.batchType >= kQuickBatchTypeCount) values_.batchType = type;
  if (values_.dateFormat < 0 || values_.dateFormat >= 2) values_.dateFormat = dateFormat;
  if (values_.logFormat < 0 || values_.logFormat >= 3) values_.logFormat = logFormat;
  folderHistory_ = state.folderHistory;
  logPathHistory_ = state.logPathHistory;
  settingsPathHistory_ = state.settingsPathHistory;
  externalSchemaHistory_ = state.externalSchemaHistory;
}

void QuorriQuickBatchDlg::SaveState() {
  // Takes in the latest contents of the controls, so that the values stored and the histories
  // agree with what is on screen.
  ReadControls();
  AddToPathHistory(folderHistory_, values_.startFolder);
  AddToPathHistory(logPathHistory_, values_.logPath);
  AddToPathHistory(settingsPathHistory_, values_.settingsPath);
  AddToPathHistory(externalSchemaHistory_, values_.externalSchemaPath);
  LQuickBatchDlgState& state = QuickBatchDialogState();
  state.values = values_;
  state.folderHistory = folderHistory_;
  state.logPathHistory = logPathHistory_;
  state.settingsPathHistory = settingsPathHistory_;
  state.externalSchemaHistory = externalSchemaHistory_;
  // Lets a later LoadState use this state without the registry, which also makes it work when the
  // key is empty and nothing is written.
  state.loaded = true;
  if (!stateKey_.empty()) state.WriteToStore(platform::UserRegistry::ForCurrentUser(), stateKey_);
}

bool QuorriQuickBatchDlg::BuildBatchFromControls() {
  ReadControls();
  // The unit is made anew from the values each time, so pointers obtained through BatchUnit()
  // become invalid with every rebuild, including the one that follows an edit.
  unit_.reset();
  unit_ = BuildBatchFromValues(values_, settings_);
  // The unit and the settings are rebuilt even when this is false, which lets the preview follow
  // the input while the limit is still being typed.
  return errorLimitValid_;
}

bool QuorriQuickBatchDlg::LoadBatchSettingsFile(const std::u16string& path) {
  // On failure neither the controls nor the histories nor the current unit are touched, and
  // telling the user is left to the caller.
  if (!LoadBatchSettingsIntoValues(path, settings_, values_)) return false;
  unit_.reset();
  AddToPathHistory(folderHistory_, values_.startFolder);
  AddToPathHistory(logPathHistory_, values_.logPath);
  AddToPathHistory(settingsPathHistory_, values_.settingsPath);
  AddToPathHistory(externalSchemaHistory_, values_.externalSchemaPath);
  // The controls must show the loaded values before the preview is updated: that step reads the
  // controls back into values_ and would otherwise replace the loaded values with the old input.
  // It also builds the new unit.
  ShowValues();
  UpdateControlStates();
  UpdateSettingsPreview();
  return true;
}

void QuorriQuickBatchDlg::UpdateControlStates() {
  // Sets each state from values_ alone, so it can be called at any time after these are current.
  // Disabling a control does not clear it, and its value is still read and kept.
  errorLimit_->Enable(values_.useErrorLimit);
  settingsPath_->Enable(values_.saveSettingsXML);
  browseSettings_->Enable(values_.saveSettingsXML);
  saveSettings_->Enable(values_.saveSettingsXML && !values_.settingsPath.empty() && !testRunning_);
  // A batch needs both a start folder and a log path. Only their presence is checked here, not
  // whether they exist.
  const bool runnable = !values_.startFolder.empty() && !values_.logPath.empty();
  runBatch_->Enable(runnable && !testRunning_);
  testBatch_->Enable(runnable && !testRunning_);
  openLogFile_->Enable(!values_.logPath.empty());
  configureTransform_->Enable(values_.transformOutput);
  const int type = values_.batchType;
  const bool validating = IsValidatingQuickBatchType(type);
  useExternalSchema_->Enable(validating);
  // The check box may still be ticked while a type without validation disables it, so its value
  // alone is not enough to enable the path.
  externalSchema_->Enable(validating && values_.useExternalSchema);
  browseSchema_->Enable(validating && values_.useExternalSchema);
  // The referenced schemas and an external schema exclude each other: with the Schematron type
  // this box is available until the external schema is ticked.
  schematronReferenced_->Enable(validating && type == kQuickBatchSchematron &&
                                !values_.useExternalSchema);
  cacheGrammars_->Enable(validating &&
                         (type == kQuickBatchXMLValidation || type == kQuickBatchXMLValidationSAX));
}

void QuorriQuickBatchDlg::UpdateSettingsPreview() {
  // The result is ignored on purpose of display: an error limit out of range does not stop the
  // preview.
  BuildBatchFromControls();
  SetPreviewText(SettingsPreviewText(settings_, unit_));
  note_->SetLabel(ToWx(SettingsPreviewNote(values_)));
}

void QuorriQuickBatchDlg::SetPreviewText(const std::u16string& text) {
  const std::string utf8 = Utf16ToUtf8(text);
  // The control refuses changes while it is read-only, even those made by the program.
  preview_->SetReadOnly(false);
  preview_->ClearAll();
  // The raw call takes UTF-8 bytes, matching the code page set at creation. The length is
  // therefore that of the converted text, in which a character such as "é" counts as two.
  preview_->AppendTextRaw(utf8.c_str(), static_cast<int>(utf8.size()));
  preview_->SetReadOnly(true);
  // Runs the lexer over the whole text, -1 standing for its end.
  preview_->Colourise(0, -1);
}

std::u16string QuorriQuickBatchDlg::PreviewText() const {
  return FromWx(preview_->GetText());
}
std::u16string QuorriQuickBatchDlg::TestOutputText() const {
  return FromWx(testOutput_->GetText());
}
std::u16string QuorriQuickBatchDlg::StatusText() const {
  return FromWx(status_->GetLabel());
}

// Buttons ---------------------------------------------------------------------

bool QuorriQuickBatchDlg::CheckConsoleProgram() {
  // Without a host there is nothing to ask, so the check passes. RunTestBatch, which does need the
  // host, tests for it separately.
  if (!host_) return true;
  std::u16string program;
  std::u16string where;
  if (host_->FindConsoleProgram(program, where)) return true;
  std::u16string text = u"The batch cannot be started because Quorri was not found.\n\n";
  // The paragraph on the portable folder appears only if the failed search still returned a path.
  if (!program.empty())
    text +=
        u"The application first looked in the portable application folder:\n" + program + u"\n\n";
  text +=
      u"It then searched the PATH environment for Quorri.\n\n"
      u"Please place Quorri in the portable folder or add its folder to PATH and try again.";
  dialogs_.Ask(text, LQuestion::Ok, LMessageIcon::Warning);
  return false;
}

// The checks run before anything is stored, so a refused start leaves the window open and the kept
// state as it was. After success the caller finds the unit and settings in the dialog; the batch
// itself is not started here.
void QuorriQuickBatchDlg::OnRunBatch(wxCommandEvent& /*event*/) {
  if (testRunning_) return;
  if (!CheckConsoleProgram()) return;
  if (!BuildBatchFromControls()) {
    dialogs_.Ask(u"Please enter an integer between 0 and 9999.", LQuestion::Ok,
                 LMessageIcon::Warning);
    return;
  }
  SaveState();
  Finish(wxID_OK);
}

// Cancelling gives up the run but not the input: values and histories are saved as with "Run
// batch". During a test it is refused, as the window has to stay for the worker's reports.
void QuorriQuickBatchDlg::OnCancel(wxCommandEvent& /*event*/) {
  if (testRunning_) {
    dialogs_.Ask(u"Please wait until the test batch has finished.", LQuestion::Ok,
                 LMessageIcon::Information);
    return;
  }
  SaveState();
  Finish(wxID_CANCEL);
}

// The return code is set either way, so callers can read the outcome whether or not the dialog was
// shown modally.
void QuorriQuickBatchDlg::Finish(int code) {
  // Tests show the dialog without a modal loop of its own.
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void QuorriQuickBatchDlg::OnClose(wxCloseEvent& event) {
  if (testRunning_ && event.CanVeto()) {
    // The close is vetoed before the message is shown, so the window stays while the test is
    // running.
    event.Veto();
    dialogs_.Ask(u"Please wait until the test batch has finished.", LQuestion::Ok,
                 LMessageIcon::Information);
    return;
  }
  // OnCancel does not look at its event, so an empty one will do to share its saving and closing.
  wxCommandEvent cancel;
  OnCancel(cancel);
}

void QuorriQuickBatchDlg::OnSaveSettings(wxCommandEvent& /*event*/) {
  if (!BuildBatchFromControls() || !unit_) return;
  std::u16string target = values_.settingsPath;
  // A relative path is taken against the start folder of the batch, not the current directory of
  // the program.
  if (IsRelativePath(target)) target = ResolveBatchRelativePath(target, values_.startFolder);
  // The unit is lent to the settings for the writing only. It is taken back right after, whether
  // or not the writing worked, because the dialog keeps unit and settings apart and unit_ would
  // otherwise be null.
  settings_.AddBatchUnit(std::move(unit_));
  const bool written = host_ && host_->WriteBatchSettingsFile(target, settings_);
  std::vector<std::unique_ptr<LBatchUnit>> units = settings_.TakeBatchUnits();
  if (!units.empty()) unit_ = std::move(units.front());
  // With no host nothing is written and no message appears; the message is for a host that tried
  // and failed.
  if (host_ && !written)
    dialogs_.Ask(FormatText(u"An error occured on writing the settings XML file:\n%s", target),
                 LQuestion::Ok, LMessageIcon::Error);
}

void QuorriQuickBatchDlg::OnLoadSettings(wxCommandEvent& /*event*/) {
  std::u16string path;
  if (!dialogs_.AskOpenPath(
          path, u"Please select XML settings file",
          {{u"XML settings files (*.xml)", u"*.xml"}, {u"All files (*.*)", u"*.*"}}))
    return;
  if (LoadBatchSettingsFile(path)) {
    // The loaded values become the kept state at once, without waiting for the dialog to close.
    SaveState();
  } else {
    dialogs_.Ask(u"The selected file could not be loaded as batch settings XML.", LQuestion::Ok,
                 LMessageIcon::Warning);
  }
}

void QuorriQuickBatchDlg::OnBrowseFolder(wxCommandEvent& /*event*/) {
  // Brings values_ up to date first, as the current folder is offered as the starting point and
  // RefillHistories later writes all four paths back to their boxes.
  ReadControls();
  std::u16string folder = values_.startFolder;
  if (!dialogs_.AskFolder(folder)) return;
  values_.startFolder = folder;
  AddToPathHistory(folderHistory_, folder);
  // Puts the new path into the box before OnValueChanged runs. That method reads the box again, so
  // in the opposite order the old text would replace the choice.
  RefillHistories();
  OnValueChanged();
}

void QuorriQuickBatchDlg::OnBrowseSchema(wxCommandEvent& /*event*/) {
  std::u16string path;
  if (!dialogs_.AskOpenPath(path, u"Please select external schema file",
                            {{u"W3C Schema files (*.xsd)", u"*.xsd"},
                             {u"RelaxNG Schema files (*.rng)", u"*.rng"},
                             {u"Schematron Schema files (*.sch)", u"*.sch"},
                             {u"JSON Schema files (*.json)", u"*.json"},
                             {u"All files (*.*)", u"*.*"}}))
    return;
  // The question starts with no path, so the controls need reading only once a file has been
  // chosen; a cancelled question changes nothing.
  ReadControls();
  values_.externalSchemaPath = path;
  AddToPathHistory(externalSchemaHistory_, path);
  RefillHistories();
  OnValueChanged();
}

void QuorriQuickBatchDlg::OnBrowseLog(wxCommandEvent& /*event*/) {
  ReadControls();
  std::u16string path = values_.logPath;
  if (!dialogs_.AskSaveFilePath(
          path, u"Save log file as",
          {{u"XML Log files (*.xml)", u"*.xml"}, {u"All files (*.*)", u"*.*"}}))
    return;
  // The path with its extension is what goes into the value, the history and the box, so all three
  // agree.
  path = WithXMLExtension(path);
  values_.logPath = path;
  AddToPathHistory(logPathHistory_, path);
  RefillHistories();
  OnValueChanged();
}

void QuorriQuickBatchDlg::OnBrowseSettings(wxCommandEvent& /*event*/) {
  ReadControls();
  std::u16string path = values_.settingsPath;
  if (!dialogs_.AskSaveFilePath(
          path, u"Save batch settings as",
          {{u"XML Batch settings files (*.xml)", u"*.xml"}, {u"All files (*.*)", u"*.*"}}))
    return;
  // Same order as for the log: complete the name, store it, refill the boxes, then read them back
  // and rebuild the preview.
  path = WithXMLExtension(path);
  values_.settingsPath = path;
  AddToPathHistory(settingsPathHistory_, path);
  RefillHistories();
  OnValueChanged();
}

void QuorriQuickBatchDlg::OnConfigureTransform(wxCommandEvent& /*event*/) {
  QuorriTransformOutputDlg dialog(this, dialogs_, values_.xslPath, values_.transformResultPath);
  // Leaving with anything but OK keeps the previous two paths.
  if (dialog.ShowModal() != wxID_OK) return;
  values_.xslPath = dialog.StylesheetPath();
  values_.transformResultPath = dialog.ResultPath();
  OnValueChanged();
}

// The test run ----------------------------------------------------------------

void QuorriQuickBatchDlg::SetTestStatus(const std::u16string& text, bool busy) {
  status_->SetLabel(ToWx(text));
  progress_->SetRange(100);
  // The gauge does not measure progress: half full means busy and empty means idle.
  progress_->SetValue(busy ? 50 : 0);
}

void QuorriQuickBatchDlg::SetTestRunning(bool running) {
  testRunning_ = running;
  // Switches all five buttons alike without regard to the values, so after a test
  // UpdateControlStates has to follow to disable those whose input is missing.
  for (wxButton* button : {testBatch_, runBatch_, cancel_, loadSettings_, saveSettings_})
    button->Enable(!running);
}

void QuorriQuickBatchDlg::AppendTestOutput(const std::u16string& text) {
  const std::string utf8 = Utf16ToUtf8(text);
  testOutput_->SetReadOnly(false);
  testOutput_->AppendTextRaw(utf8.c_str(), static_cast<int>(utf8.size()));
  // Moves the caret to the end, which scrolls the newest output into view.
  testOutput_->GotoPos(testOutput_->GetLength());
  testOutput_->SetReadOnly(true);
}

void QuorriQuickBatchDlg::RunTestBatch() {
  // The running test is checked first, because its worker_ must be joined before another thread
  // can be assigned to it. The host is checked separately since CheckConsoleProgram passes without
  // one.
  if (testRunning_ || !host_ || !CheckConsoleProgram()) return;
  testOutput_->SetReadOnly(false);
  testOutput_->ClearAll();
  testOutput_->SetReadOnly(true);
  SetTestStatus(u"Preparing test batch...", true);
  AppendTestOutput(u"Preparing test batch...\r\n");
  const bool limitValid = BuildBatchFromControls();
  // Nothing has been started or created yet at this point, so it is enough to report the reason
  // and return.
  if (!unit_ || !limitValid) {
    AppendTestOutput(limitValid ? u"No valid batch unit is available.\r\n"
                                : u"The error limit must lie between 0 and 9999.\r\n");
    SetTestStatus(u"Test batch could not be started.", false);
    return;
  }
  // Kept so that the path as typed can be put back once the XML for the test has been made.
  const std::u16string typedLogPath = settings_.GetLogPath();
  if (IsRelativePath(typedLogPath) && unit_->GetFolderSettings()) {
    const std::u16string resolved =
        ResolveBatchRelativePath(typedLogPath, unit_->GetFolderSettings()->path);
    if (!resolved.empty()) settings_.SetLogPath(resolved);
  }
  // The test settings differ from the real ones in three ways: marked as a test, no notification
  // at the end, and a log path resolved against the start folder.
  settings_.SetRunAsTest(true);
  settings_.SetNotifyFinish(false);
  std::u16string program;
  std::u16string where;
  host_->FindConsoleProgram(program, where);
  AppendTestOutput(u"Using Quorri: " + program + u"\r\n");
  const std::string xml = BatchSettingsXMLWithUnit(settings_, unit_);
  // The XML is already a finished text, so the test mark and the resolved path can be withdrawn
  // without affecting the run.
  settings_.SetRunAsTest(false);
  settings_.SetLogPath(typedLogPath);
  std::string error;
  // The file is the user's alone and has a name nobody can guess or plant;
  // it is removed when the run ends.
  if (xml.empty() || !testSettingsFile_.Create("quorri_tmp_test_settings_", ".xml", xml, &error)) {
    AppendTestOutput(u"Unable to save temporary settings XML.\r\n");
    SetTestStatus(u"Test batch could not be started.", false);
    return;
  }
  const std::u16string settingsPath = Utf8ToUtf16(testSettingsFile_.Path());
  AppendTestOutput(u"Saving temporary settings: " + settingsPath + u"\r\n");
  AppendTestOutput(u"Running test batch...\r\n\r\n");
  SetTestStatus(u"Running test batch...", true);
  // Has to happen before the thread starts, so that no second test or closing can begin while the
  // worker exists.
  SetTestRunning(true);
  // Detaches the channel of an earlier test, so that nothing more can be sent to the window
  // through it.
  if (channel_) {
    std::lock_guard<std::mutex> hold(channel_->lock);
    channel_->target = nullptr;
  }
  channel_ = std::make_shared<LWorkerChannel>();
  // No lock is needed yet, as no other thread knows the new channel before the worker is created.
  channel_->target = this;
  // Cleared before the start, since the worker gets a pointer to it and could otherwise see an old
  // request to stop.
  stopWorker_ = false;
  try {
    // The worker shares ownership of the channel and has its own copies of the arguments, so later
    // edits in the dialog do not reach it. Only the stop flag belongs to the dialog, whose
    // destructor joins the thread first.
    worker_ = std::thread(
        [channel = channel_, arguments = std::vector<std::u16string>{program, settingsPath},
         stop = &stopWorker_] { RunConsoleBatchThread(arguments, *channel, stop); });
  } catch (const std::system_error&) {
    // Without a thread no finish event will come, so the buttons and the temporary file are
    // restored here instead of in OnWorkerFinished.
    SetTestRunning(false);
    testSettingsFile_.Remove();
    SetTestStatus(u"Test batch could not be started.", false);
    AppendTestOutput(u"Unable to start test runner thread.\r\n");
  }
}

// The text is appended as it comes, with no line break added, so a line may arrive in several
// pieces.
void QuorriQuickBatchDlg::OnWorkerOutput(wxThreadEvent& event) {
  AppendTestOutput(FromWx(event.GetString()));
}

void QuorriQuickBatchDlg::OnWorkerFinished(wxThreadEvent& event) {
  // The worker is joined before testRunning_ is cleared, so that by the time another test can
  // start worker_ is free to take a new thread.
  FinishWorker();
  const int code = event.GetInt();
  AppendTestOutput(FormatText(u"\r\nTest batch finished with exit code %d.\r\n", code));
  SetTestStatus(
      code == 0 ? u"Test batch finished successfully." : u"Test batch finished with errors.",
      false);
  // The order matters: UpdateControlStates looks at testRunning_ and then disables again the
  // buttons whose values are missing.
  SetTestRunning(false);
  UpdateControlStates();
}

void QuorriQuickBatchDlg::FinishWorker() {
  // Joining first makes sure that the worker has ended before its settings file is removed. The
  // wait blocks the GUI thread, which is possible because the worker's reports are only queued and
  // never wait for the window.
  if (worker_.joinable()) worker_.join();
  testSettingsFile_.Remove();
}
