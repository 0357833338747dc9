/*
 * Builds the options sheet and its pages, which edit the values of a shared LOptionsSheetContext.
 * A page fills its controls from the context when it is made, and its Store() writes them back;
 * some edits, such as tool titles, certificate records and the editor font, reach the context as
 * soon as they are made. The sheet notes which pages were shown. OK first validates the shown
 * pages, then stores them and records which they were, so an unseen page leaves its values as they
 * were read.
 */
#include "app/options/LQuorriAppSettings.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/fontenum.h>
#include <wx/listbook.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include <algorithm>

#include "app/sign/LCertificateSelectDlg.h"
#include "commands/CommandIds.h"
#include "dialogs/LFileChooser.h"
#include "dialogs/controls/WxText.h"
#include "dsig/CertificateChoices.h"
#include "dsig/CertificateStores.h"
#include "editor/views/EditorStyles.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/LFontSetting.h"
#include "foundation/TextEncoding.h"
#include "frame/SharedRoutines.h"
#include "grid/docview/LGridDocumentModel.h"
#include "grid/engine/GridColors.h"
#include "grid/window/LGridView.h"
#include "grid/window/LQuorriGridView.h"

namespace {

// The stored form holds red in the lowest byte, then green, then blue: 0x00336699 becomes red
// 0x99, green 0x66, blue 0x33. Bits above the lowest 24 are ignored.
wxColour ToColour(std::uint32_t color) {
  return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The inverse of ToColour(): red 0x99, green 0x66 and blue 0x33 give 0x00336699. The alpha of the
// colour is not kept.
std::uint32_t FromColour(const wxColour& colour) {
  return static_cast<std::uint32_t>(colour.Red() | (colour.Green() << 8) | (colour.Blue() << 16));
}

wxStaticText* Label(wxWindow* parent, const char* text) {
  return new wxStaticText(parent, wxID_ANY, text);
}

// A list without a header in report view, one column wide.
wxListCtrl* TitleList(wxWindow* parent, int id, const char* column, int width, long extra = 0) {
  auto* list =
      new wxListCtrl(parent, id, wxDefaultPosition, wxSize(-1, 140),
                     wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS | wxLC_NO_HEADER | extra);
  // Report view needs a column before rows can show their text; with wxLC_NO_HEADER its title is
  // not seen.
  list->InsertColumn(0, column, wxLIST_FORMAT_LEFT, width);
  return list;
}

long SelectedItem(const wxListCtrl* list) {
  // Gives -1 when nothing is selected. The callers pass that on to functions that check the row,
  // or test it themselves.
  return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void SelectItem(wxListCtrl* list, long item) {
  // A row out of range is ignored. Setting the state raises the list's selection event, and the
  // pages rely on that to load the row's details, so their handlers must be bound before the first
  // call.
  if (item < 0 || item >= list->GetItemCount()) return;
  list->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list->EnsureVisible(item);
}

// Drives both the menu and the insertion in ShowMacroMenu(). The ids tell the entries apart and so
// must differ; the entry with id 0 stands for a separator and its null texts are never read.
const struct {
  int id;
  const char* text;
  const char16_t* macro;
} kMacros[] = {
    {159, "Current path", u"$(SelectedPath)"},
    {160, "Current folder", u"$(CurrentFolder)"},
    {161, "Current filename", u"$(SelectedFileName)"},
    {32918, "Current filetitle", u"$(SelectedFileTitle)"},
    {0, nullptr, nullptr},
    {202, "All selected paths", u"$(AllSelectedPaths)"},
};

}  // namespace

// The Editor page's preview: a small fixed sample in a grid that shows the
// colours and the compact mode as they are picked, and takes no edits.
class LGridPreviewModel final : public LGridDocumentModel, private LGridDocumentEvents {
public:
  // The event interface is a private base, so only code inside this class can hand `this` over as
  // the listener.
  void AttachTo(LGridViewBase* grid) { Attach(grid, this); }
  bool CanEdit(LGridBox* /*box*/, int /*part*/) override { return false; }
  void ShowContextMenu(int /*screenX*/, int /*screenY*/, LGridBox* /*box*/, int /*part*/) override {
  }

private:
  // The preview is never saved, so a change of its modified state concerns nobody.
  void OnGridModifiedChanged(bool /*backToClean*/, bool /*modified*/) override {}
};

// Tools setup -------------------------------------------------------------------

LQuorriAppSettingsTools::LQuorriAppSettingsTools(wxWindow* parent, LOptionsSheetContext& context)
    : LOptionsPage(parent, wxID_ANY), context_(context) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(Label(this, "List of external tools:"), 0, wxLEFT | wxRIGHT | wxTOP, 6);
  auto* listRow = new wxBoxSizer(wxHORIZONTAL);
  list_ = TitleList(this, kListId, "Title", 460);
  listRow->Add(list_, 1, wxEXPAND);
  auto* listButtons = new wxBoxSizer(wxVERTICAL);
  listButtons->Add(new wxButton(this, kNewId, "New"), 0, wxBOTTOM, 4);
  delete_ = new wxButton(this, kDeleteId, "Delete");
  listButtons->Add(delete_);
  listRow->Add(listButtons, 0, wxLEFT, 6);
  top->Add(listRow, 1, wxEXPAND | wxALL, 6);

  auto* grid = new wxFlexGridSizer(3, 4, 6);
  grid->AddGrowableCol(1);
  // Adds one row of three cells: a label or radio button, a text field and a button. The field and
  // button are returned through references to the page's members, which are therefore set only
  // once the row has been added.
  auto row = [&](wxWindow* first, wxTextCtrl*& edit, int editId, wxButton*& button, int buttonId,
                 const char* buttonText) {
    grid->Add(first, 0, wxALIGN_CENTER_VERTICAL);
    edit = new wxTextCtrl(this, editId, "");
    grid->Add(edit, 1, wxEXPAND);
    button =
        new wxButton(this, buttonId, buttonText, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    grid->Add(button);
  };
  // wxRB_GROUP starts a new group and the next radio button joins it, so choosing one clears the
  // other.
  commandRadio_ = new wxRadioButton(this, kCommandRadioId, "Command:", wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
  xslRadio_ = new wxRadioButton(this, kXSLRadioId, "XSL transformation:");
  row(commandRadio_, command_, kCommandId, browseCommand_, kBrowseCommandId, "...");
  row(xslRadio_, xsl_, kXSLId, browseXSL_, kBrowseXSLId, "...");
  row(Label(this, "Output:"), output_, kOutputId, outputMacros_, kOutputMacrosId, ">");
  row(Label(this, "Arguments:"), arguments_, kArgumentsId, argumentMacros_, kArgumentMacrosId, ">");
  top->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  auto* checks = new wxBoxSizer(wxVERTICAL);
  showInMenu_ = new wxCheckBox(this, kShowInMenuId, "Show tool in Explorer tab context menu");
  showAsButton_ = new wxCheckBox(this, kShowAsButtonId, "Show tool as button");
  showOutput_ = new wxCheckBox(this, kShowOutputId, "Show output");
  checks->Add(showInMenu_, 0, wxBOTTOM, 4);
  checks->Add(showAsButton_, 0, wxBOTTOM, 4);
  checks->Add(showOutput_);
  bottom->Add(checks, 1);
  setIcon_ = new wxButton(this, kSetIconId, "Set Icon...");
  bottom->Add(setIcon_, 0, wxALIGN_TOP | wxRIGHT, 4);
  icon_ = new wxStaticBitmap(this, kIconId, wxBitmapBundle(), wxDefaultPosition, wxSize(16, 16));
  bottom->Add(icon_, 0, wxALIGN_TOP);
  top->Add(bottom, 0, wxEXPAND | wxALL, 6);
  SetSizer(top);

  // The rows point at the CTool elements themselves, not at copies. That needs a container whose
  // elements stay in place while others are added and removed, for as long as the page is open.
  for (CTool& tool : context_.pages.tools) {
    const long item = list_->InsertItem(list_->GetItemCount(), ToWx(tool.Title));
    list_->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(&tool));
  }
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, &LQuorriAppSettingsTools::OnSelectionChanged, this);
  list_->Bind(wxEVT_LIST_ITEM_DESELECTED, &LQuorriAppSettingsTools::OnSelectionChanged, this);
  // A row without a tool behind it has nowhere to keep a new title, so its edit is refused.
  list_->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [this](wxListEvent& event) {
    if (!ToolOfItem(event.GetIndex())) event.Veto();
  });
  // The title is written as soon as the edit ends, from the event's label; a cancelled edit leaves
  // the tool alone.
  list_->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& event) {
    if (event.IsEditCancelled()) return;
    if (CTool* tool = ToolOfItem(event.GetIndex())) tool->Title = FromWx(event.GetLabel());
  });
  // The type goes into the tool right here because StoreDetails() does not write it. With no row
  // loaded, current_ is -1, ToolOfItem() gives null and only the control states change.
  auto typeChanged = [this](int type) {
    if (CTool* tool = ToolOfItem(current_)) tool->Type = type;
    UpdateControlStates();
  };
  commandRadio_->Bind(wxEVT_RADIOBUTTON, [typeChanged](wxCommandEvent&) { typeChanged(0); });
  xslRadio_->Bind(wxEVT_RADIOBUTTON, [typeChanged](wxCommandEvent&) { typeChanged(1); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnNew(); }, kNewId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, kDeleteId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        // A cancelled chooser leaves the field as it was. A chosen path lands in the field only;
        // StoreDetails() carries it into the tool on the next selection change or on Store().
        std::u16string path;
        if (!context_.chooser.AskOpenPath(path, u"Select tool",
                                          {{u"Programs", u"*"}, {u"All files (*.*)", u"*.*"}}))
          return;
        command_->ChangeValue(ToWx(path));
      },
      kBrowseCommandId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        std::u16string path;
        if (!context_.chooser.AskOpenPath(
                path, u"Select stylesheet",
                {{u"XSL files (*.xsl, *.xslt)", u"*.xsl;*.xslt"}, {u"All files (*.*)", u"*.*"}}))
          return;
        xsl_->ChangeValue(ToWx(path));
      },
      kBrowseXSLId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { ShowMacroMenu(argumentMacros_, arguments_); },
      kArgumentMacrosId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { ShowMacroMenu(outputMacros_, output_); },
      kOutputMacrosId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        // The icon is an image file of the user's choice.
        std::u16string path = iconFile_;
        if (!context_.chooser.AskOpenPath(path, u"Select icon",
                                          {{u"Images (*.png, *.svg, *.xpm)", u"*.png;*.svg;*.xpm"},
                                           {u"All files (*.*)", u"*.*"}}))
          return;
        iconFile_ = path;
        // A newly chosen image starts at index 0. File and index wait in the page's members, since
        // no control holds them, until StoreDetails() copies them into the tool.
        iconIndex_ = 0;
        ShowToolIcon();
      },
      kSetIconId);
  // Comes after the bindings, because the selection event is what loads the first tool into the
  // fields.
  if (list_->GetItemCount() > 0) SelectItem(list_, 0);
  UpdateControlStates();
}

CTool* LQuorriAppSettingsTools::ToolOfItem(long item) const {
  // Accepts any number, so callers may pass current_ or a missing selection (-1) and need only
  // test for null.
  if (item < 0 || item >= list_->GetItemCount()) return nullptr;
  return reinterpret_cast<CTool*>(list_->GetItemData(item));
}

void LQuorriAppSettingsTools::LoadDetails(long item) {
  const CTool* tool = ToolOfItem(item);
  if (!tool) return;
  // From here on the fields belong to this row, and Store() uses current_ to find the tool they go
  // to. If the row has no tool, neither current_ nor the fields change.
  current_ = item;
  command_->ChangeValue(ToWx(tool->Command));
  xsl_->ChangeValue(ToWx(tool->XSL));
  output_->ChangeValue(ToWx(tool->XSLOutput));
  arguments_->ChangeValue(ToWx(tool->Arguments));
  showAsButton_->SetValue(tool->ShowAsBtn);
  showInMenu_->SetValue(tool->ShowInMenu);
  showOutput_->SetValue(tool->ShowOutput);
  // The icon's file and index are shown only as a picture, so the page remembers them for
  // StoreDetails().
  iconFile_ = tool->IconFile;
  iconIndex_ = tool->IconIndex;
  // Setting a radio button from code sends no event, so loading does not run typeChanged.
  // OnSelectionChanged() updates the control states afterwards.
  commandRadio_->SetValue(tool->Type == kToolRunsProgram);
  xslRadio_->SetValue(tool->Type == kToolAppliesStylesheet);
  ShowToolIcon();
}

// Copies the fields into the tool of the given row, so it may run only while they still show that
// tool. Type is left out, since the radio buttons write it at once. The title comes from the list,
// where it is edited.
void LQuorriAppSettingsTools::StoreDetails(long item) {
  CTool* tool = ToolOfItem(item);
  if (!tool) return;
  tool->Command = FromWx(command_->GetValue());
  tool->XSL = FromWx(xsl_->GetValue());
  tool->XSLOutput = FromWx(output_->GetValue());
  tool->Arguments = FromWx(arguments_->GetValue());
  tool->IconFile = iconFile_;
  tool->IconIndex = iconIndex_;
  tool->ShowAsBtn = showAsButton_->GetValue();
  tool->ShowInMenu = showInMenu_->GetValue();
  tool->ShowOutput = showOutput_->GetValue();
  tool->Title = FromWx(list_->GetItemText(item));
}

void LQuorriAppSettingsTools::OnSelectionChanged(wxListEvent& event) {
  // Depends on the old row's deselection arriving before the new row's selection: the fields still
  // show the old tool then and can be saved to it. In the reverse order the old tool would receive
  // the new tool's values.
  if (event.GetEventType() == wxEVT_LIST_ITEM_DESELECTED) {
    StoreDetails(event.GetIndex());
    current_ = -1;
  } else {
    LoadDetails(event.GetIndex());
  }
  UpdateControlStates();
}

// Works in two steps: first the controls go on or off with the selection, then, for a single
// selected tool, those of the type not chosen are switched off. With the command radio button set,
// the stylesheet and output fields are disabled; otherwise the command field and its button are.
void LQuorriAppSettingsTools::UpdateControlStates() {
  const bool one = list_->GetSelectedItemCount() == 1;
  for (wxWindow* window : std::initializer_list<wxWindow*>{
           command_, browseCommand_, arguments_, setIcon_, showAsButton_, showInMenu_, icon_,
           delete_, browseXSL_, xsl_, output_, outputMacros_})
    window->Enable(one);
  if (!one) return;
  const bool program = commandRadio_->GetValue();
  for (wxWindow* window :
       std::initializer_list<wxWindow*>{xsl_, browseXSL_, output_, outputMacros_})
    window->Enable(!program);
  command_->Enable(program);
  browseCommand_->Enable(program);
}

void LQuorriAppSettingsTools::OnNew() {
  CTool tool;
  tool.IconIndex = 0;
  context_.pages.tools.push_back(tool);
  CTool* added = &context_.pages.tools.back();
  // The row goes to the top while the tool was appended at the end, so row numbers and positions
  // in the tools differ. The pointer in the item data is what ties them together.
  const long item = list_->InsertItem(0, "New tool");
  list_->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(added));
  added->Title = u"New tool";
  // Selecting the row loads the new tool into the fields and, through the deselection event, first
  // saves the tool shown before. The item data has to be set by then.
  SelectItem(list_, item);
  list_->SetFocus();
  // Opens the title for typing; ending the edit writes the title into the tool.
  list_->EditLabel(item);
  UpdateControlStates();
}

void LQuorriAppSettingsTools::OnDelete() {
  const long item = SelectedItem(list_);
  CTool* tool = ToolOfItem(item);
  if (!tool) return;
  // The order matters. Clearing current_ stops the page from treating the fields as this row's,
  // and the row goes before the tool is freed, so events raised by the deletion still find a live
  // tool and no row is left pointing at a removed one.
  current_ = -1;
  list_->DeleteItem(item);
  // Compares addresses, not contents, so another tool with the same title and command is kept.
  context_.pages.tools.remove_if([tool](const CTool& t) { return &t == tool; });
  if (list_->GetItemCount() > 0) SelectItem(list_, 0);
  UpdateControlStates();
}

void LQuorriAppSettingsTools::ShowMacroMenu(wxButton* button, wxTextCtrl* target) {
  wxMenu menu;
  for (const auto& macro : kMacros) {
    if (macro.id == 0)
      menu.AppendSeparator();
    else
      menu.Append(ToToolkitId(macro.id), macro.text);
  }
  // The same mapping through ToToolkitId() is used when adding an entry and when comparing the
  // event's id; the two must stay alike or no macro would match.
  menu.Bind(wxEVT_MENU, [target](wxCommandEvent& event) {
    for (const auto& macro : kMacros) {
      if (macro.id == 0 || ToToolkitId(macro.id) != event.GetId()) continue;
      long from = 0;
      long to = 0;
      target->GetSelection(&from, &to);
      // Replaces the selected text. Without a selection from and to are equal, so with the caret
      // at 5 the macro is inserted at 5.
      target->Replace(from, to, ToWx(macro.macro));
      target->SetFocus();
    }
  });
  // Opens at the button's top right corner. PopupMenu() returns only after the menu has closed, so
  // the menu can live on the stack.
  PopupMenu(&menu, button->GetPosition() + wxPoint(button->GetSize().x, 0));
}

void LQuorriAppSettingsTools::ShowToolIcon() {
  // The bundle stays empty when no file is set or the image cannot be loaded, and setting it then
  // clears the picture of the tool shown before. SVG files are recognised by their ending in any
  // case; other files go through wxImage, which reads just the formats whose handlers are
  // registered, and are scaled to 16 by 16.
  wxBitmapBundle bundle;
  if (!iconFile_.empty()) {
    const wxString path = ToWx(iconFile_);
    if (path.Lower().EndsWith(".svg"))
      bundle = wxBitmapBundle::FromSVGFile(path, wxSize(16, 16));
    else if (wxImage image; image.LoadFile(path))
      bundle = wxBitmap(image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH));
  }
  icon_->SetBitmap(bundle);
}

bool LQuorriAppSettingsTools::Store() {
  // The details typed since the last selection change belong to the tool.
  if (current_ >= 0) StoreDetails(current_);
  // Titles and types are already in the tools, so nothing else is left to save.
  return true;
}

// Parsers/XSL -----------------------------------------------------------------

LQuorriAppSettingsXSL::LQuorriAppSettingsXSL(wxWindow* parent, LOptionsSheetContext& context)
    : LOptionsPage(parent, wxID_ANY), context_(context) {
  LOptionsPages& pages = context_.pages;
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* engine = new wxStaticBoxSizer(wxVERTICAL, this, "Transformation engine");
  altova_ = new wxRadioButton(engine->GetStaticBox(), kAltovaId, "AltovaXML", wxDefaultPosition,
                              wxDefaultSize, wxRB_GROUP);
  saxon_ = new wxRadioButton(engine->GetStaticBox(), kSaxonId, "Saxon");
  engine->Add(altova_, 0, wxALL, 4);
  engine->Add(saxon_, 0, wxALL, 4);
  // Engine 0 is AltovaXML and 1 is Saxon; Store() writes the same two numbers.
  altova_->SetValue(pages.xslEngine == 0);
  saxon_->SetValue(pages.xslEngine == 1);
  top->Add(engine, 0, wxEXPAND | wxALL, 6);

  auto* errors = new wxStaticBoxSizer(wxVERTICAL, this, "Error reporting");
  auto* counts = new wxFlexGridSizer(2, 4, 6);
  // Ties a number field to a value in the pages struct through a validator that accepts 1 up to
  // `maximum`, so 0 is refused. The validator keeps the pointer, so the struct must outlive the
  // page. The field starts empty and gets its number from TransferDataToWindow().
  auto count = [&](const char* label, int id, std::uint32_t* value, int maximum) {
    counts->Add(new wxStaticText(errors->GetStaticBox(), wxID_ANY, label), 0,
                wxALIGN_CENTER_VERTICAL);
    wxIntegerValidator<std::uint32_t> validator(value);
    validator.SetRange(1, static_cast<std::uint32_t>(maximum));
    auto* edit = new wxTextCtrl(errors->GetStaticBox(), id, "", wxDefaultPosition, wxSize(80, -1),
                                0, validator);
    counts->Add(edit);
    return edit;
  };
  parserCount_ =
      count("Parser max. error count: ", kParserCountId, &pages.maxCountParserResults, 1000);
  displayCount_ =
      count("Display pane max. error count: ", kDisplayCountId, &pages.maxCountDisplayResults, 500);
  errors->Add(counts, 0, wxALL, 4);
  checkXML_ = new wxCheckBox(errors->GetStaticBox(), kCheckXMLId, "Check XML well-formed on open");
  checkJSON_ =
      new wxCheckBox(errors->GetStaticBox(), kCheckJSONId, "Check JSON well-formed on open");
  annotations_ = new wxCheckBox(errors->GetStaticBox(), kAnnotationsId,
                                "Show JSON validation inline annotations");
  for (wxCheckBox* box : {checkXML_, checkJSON_, annotations_}) errors->Add(box, 0, wxALL, 4);
  checkXML_->SetValue(pages.checkXMLWellFormedOnOpen);
  checkJSON_->SetValue(pages.checkJSONWellFormedOnOpen);
  annotations_->SetValue(pages.showJSONValidationAnnotations);
  top->Add(errors, 0, wxEXPAND | wxALL, 6);

  auto* paths = new wxStaticBoxSizer(wxVERTICAL, this, "Java classpaths");
  paths->Add(new wxStaticText(paths->GetStaticBox(), wxID_ANY, "Saxon (XSL transformation):"), 0,
             wxLEFT | wxTOP, 4);
  saxonPath_ = new wxTextCtrl(paths->GetStaticBox(), kSaxonPathId, ToWx(pages.saxonClassPath));
  paths->Add(saxonPath_, 0, wxEXPAND | wxALL, 4);
  paths->Add(new wxStaticText(paths->GetStaticBox(), wxID_ANY, "JSON Schema Validator:"), 0, wxLEFT,
             4);
  validatorPath_ = new wxTextCtrl(paths->GetStaticBox(), kValidatorPathId,
                                  ToWx(pages.jsonSchemaValidatorClassPath));
  paths->Add(validatorPath_, 0, wxEXPAND | wxALL, 4);
  top->Add(paths, 0, wxEXPAND | wxALL, 6);
  SetSizer(top);
  // Lets the validators write the two counts into their fields; without this call both would open
  // empty. It has to follow the creation of the fields.
  TransferDataToWindow();
}

bool LQuorriAppSettingsXSL::Store() {
  LOptionsPages& pages = context_.pages;
  // Moves the two counts from their fields into the pages struct through the validators. The sheet
  // has called Validate() on the page before this, so a number out of range does not get here by
  // way of OK.
  TransferDataFromWindow();
  // Whatever is not Saxon is stored as 0, the number of AltovaXML.
  pages.xslEngine = saxon_->GetValue() ? 1 : 0;
  pages.saxonClassPath = FromWx(saxonPath_->GetValue());
  pages.jsonSchemaValidatorClassPath = FromWx(validatorPath_->GetValue());
  pages.checkXMLWellFormedOnOpen = checkXML_->GetValue();
  pages.checkJSONWellFormedOnOpen = checkJSON_->GetValue();
  pages.showJSONValidationAnnotations = annotations_->GetValue();
  return true;
}

// Editor ----------------------------------------------------------------------

LQuorriAppSettingsFonts::LQuorriAppSettingsFonts(wxWindow* parent, LOptionsSheetContext& context)
    : LOptionsPage(parent, wxID_ANY), context_(context) {
  LOptionsPages& pages = context_.pages;
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* fontBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Standard Editor font");
  wxWindow* box = fontBox->GetStaticBox();
  fontBox->Add(new wxStaticText(box, wxID_ANY, "Name:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  wxArrayString faces = wxFontEnumerator::GetFacenames();
  // The stored face stays choosable even where no such font is installed.
  if (const wxString face = ToWx(context_.editorFont.Name);
      !face.empty() && faces.Index(face, false) == wxNOT_FOUND)
    faces.Add(face);
  faces.Sort();
  font_ = new wxComboBox(box, kFontId, ToWx(context_.editorFont.Name), wxDefaultPosition,
                         wxSize(200, -1), faces, wxCB_READONLY | wxCB_SORT);
  font_->SetStringSelection(ToWx(context_.editorFont.Name));
  fontBox->Add(font_, 1, wxALL, 4);
  fontBox->Add(new wxStaticText(box, wxID_ANY, "Size:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  // The size is held within 6 to 48 for display: a stored 72 shows as 48 and a stored 4 as 6.
  // Store() later writes back the number shown.
  size_ = new wxSpinCtrl(box, kSizeId, "", wxDefaultPosition, wxSize(130, -1), wxSP_ARROW_KEYS, 6,
                         48, std::clamp(context_.editorFont.Size, 6, 48));
  fontBox->Add(size_, 0, wxALL, 4);
  top->Add(fontBox, 0, wxEXPAND | wxALL, 6);

  auto* encodingRow = new wxBoxSizer(wxHORIZONTAL);
  encodingRow->Add(Label(this, "Default encoding on loading:"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  encoding_ = new wxChoice(this, kEncodingId);
  // Encodings are added in numeric order from 0, so a row number is the encoding itself. The
  // change handler below depends on that when it passes the selection to EncodingToCodePage().
  for (TextEncoding e = 0; e <= kEncodingAscii; ++e)
    encoding_->Append(ToWx(EncodingToDisplayName(e)));
  // A code page whose encoding lies beyond kEncodingAscii has no row. The choice then shows no
  // selection, and the stored code page stays until the user picks another.
  if (const TextEncoding e = CodePageToEncoding(pages.defaultCodePage); e <= kEncodingAscii)
    encoding_->SetSelection(e);
  encodingRow->Add(encoding_, 1);
  top->Add(encodingRow, 0, wxEXPAND | wxALL, 6);

  preview_ = new wxCheckBox(this, kPreviewId, "Generate preview on open document");
  darkMode_ = new wxCheckBox(this, kDarkModeId, "Use UI dark mode");
  compact_ = new wxCheckBox(this, kCompactId, "Use Grid view compact horizontal mode");
  useTabs_ = new wxCheckBox(this, kUseTabsId, "Use tabs for indentation");
  preview_->SetValue(pages.generatePreviewOnOpen);
  darkMode_->SetValue(pages.darkMode);
  compact_->SetValue(pages.gridCompactHorizMode);
  useTabs_->SetValue(pages.useTabForIndent);
  for (wxCheckBox* check : {preview_, darkMode_, compact_}) top->Add(check, 0, wxLEFT | wxTOP, 6);

  auto* numbers = new wxFlexGridSizer(3, 4, 6);
  // Lets only digits be typed. With the length limits below the large file size can reach 999 and
  // the tab width 99. Both are kept as text in the pages struct, so an empty field is stored as an
  // empty text.
  wxTextValidator digits(wxFILTER_DIGITS);
  numbers->Add(Label(this, "Use Large File view above:"), 0, wxALIGN_CENTER_VERTICAL);
  largeFile_ = new wxTextCtrl(this, kLargeFileId, ToWx(pages.largeFileViewSizeText),
                              wxDefaultPosition, wxSize(60, -1), 0, digits);
  largeFile_->SetMaxLength(3);
  numbers->Add(largeFile_);
  numbers->Add(Label(this, "MB"), 0, wxALIGN_CENTER_VERTICAL);
  numbers->Add(Label(this, "Text view tab width:"), 0, wxALIGN_CENTER_VERTICAL);
  tabWidth_ = new wxTextCtrl(this, kTabWidthId, ToWx(pages.tabWidthText), wxDefaultPosition,
                             wxSize(60, -1), 0, digits);
  tabWidth_->SetMaxLength(2);
  numbers->Add(tabWidth_);
  // Fills the third column, so the tab width row has three cells like the row above it.
  numbers->AddSpacer(0);
  top->Add(numbers, 0, wxALL, 6);
  top->Add(useTabs_, 0, wxLEFT, 6);

  auto* gridBox = new wxStaticBoxSizer(wxVERTICAL, this, "Grid colors");
  wxWindow* gridParent = gridBox->GetStaticBox();
  auto* colors = new wxFlexGridSizer(3, 6, 4, 6);
  const char* names[] = {"Object",     "Object frame", "Array",      "Array frame", "Value light",
                         "Value dark", "Name text",    "Value text", "Selection"};
  // One index serves the caption, the control id, the picker and the stored colour. A colour added
  // to kColorIds therefore needs its caption at the same place in names.
  for (std::size_t i = 0; i < kColorIds.size(); ++i) {
    colors->Add(new wxStaticText(gridParent, wxID_ANY, names[i]), 0, wxALIGN_CENTER_VERTICAL);
    colorButtons_[i] =
        new wxColourPickerCtrl(gridParent, kColorIds[i], ToColour(pages.gridColors[i]));
    colors->Add(colorButtons_[i]);
    colorButtons_[i]->Bind(wxEVT_COLOURPICKER_CHANGED,
                           [this, i](wxColourPickerEvent&) { OnColorChanged(i); });
  }
  auto* colorsAndPreview = new wxBoxSizer(wxHORIZONTAL);
  colorsAndPreview->Add(colors, 0, wxALL, 4);
  // The model has to exist before the grid, which takes pointers to it. The page owns the model
  // and the parent window owns the grid, a difference the destructor has to deal with.
  previewModel_ = std::make_unique<LGridPreviewModel>();
  previewGrid_ = new LGridView(gridParent, kPreviewGridId, previewModel_.get(), previewModel_.get(),
                               "GridView");
  previewGrid_->SetMinSize(wxSize(240, 120));
  previewModel_->AttachTo(previewGrid_);
  colorsAndPreview->Add(previewGrid_, 1, wxEXPAND | wxALL, 4);
  gridBox->Add(colorsAndPreview, 0, wxEXPAND);
  auto* themes = new wxBoxSizer(wxHORIZONTAL);
  themes->Add(new wxButton(gridParent, kStandardThemeId, "Standard theme"), 0, wxRIGHT, 6);
  themes->Add(new wxButton(gridParent, kDarkThemeId, "Dark theme"));
  gridBox->Add(themes, 0, wxALL, 4);
  top->Add(gridBox, 0, wxEXPAND | wxALL, 6);
  SetSizer(top);

  // The font face and size go into the editor font entry as they change.
  font_->Bind(wxEVT_COMBOBOX,
              [this](wxCommandEvent&) { context_.editorFont.Name = FromWx(font_->GetValue()); });
  size_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
    // Changes the context only; the preview grid keeps the font it was given in FillPreviewGrid().
    if (size_->GetValue() >= 1) context_.editorFont.Size = size_->GetValue();
  });
  // Written to the context at once, which is why Store() does not mention the encoding.
  encoding_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    context_.pages.defaultCodePage = EncodingToCodePage(encoding_->GetSelection());
  });
  // Changes only the preview; the setting itself is taken from the box in Store().
  compact_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    previewGrid_->SetCompactMode(compact_->GetValue(), true);
    previewGrid_->Relayout();
    previewGrid_->Redraw();
  });
  // Needs the preview grid attached and the sizers set, because it lays the page out and measures
  // the grid.
  FillPreviewGrid();
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SetGridColors(StandardGridColors()); },
      kStandardThemeId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { SetGridColors(DarkGridColors()); }, kDarkThemeId);
}

LQuorriAppSettingsFonts::~LQuorriAppSettingsFonts() {
  // The grid window goes after the page's members: it must not reach the model.
  if (previewGrid_) {
    // The page's members are destroyed before the wxWindow base deletes the child windows, so the
    // model is gone when the grid's own destructor runs. These calls cut the grid's links to it
    // while both still exist.
    previewGrid_->SetRoot(nullptr);
    previewGrid_->SetManager(nullptr);
    previewGrid_->SetNodeFactory(nullptr);
  }
}

void LQuorriAppSettingsFonts::FillPreviewGrid() {
  // The grid font: the editor's face, at 6 to 8 points so the sample fits.
  wxFont font(wxFontInfo(std::clamp(context_.editorFont.Size, 6, 8))
                  .FaceName(ToWx(context_.editorFont.Name)));
  previewGrid_->SetGridFont(font, true, false);
  previewGrid_->SetCompactMode(context_.pages.gridCompactHorizMode, false);
  static constexpr char16_t kSample[] =
      u"{\"this is\": {\"kind\": \"sample\", \"look\": \"grid\", "
      u"\"numbers\": [300, 10000, 30000]}}";
  // If the sample cannot be read as a document, the grid is left without a layout instead of
  // measuring an empty one.
  if (!previewModel_->SetText(kSample)) return;
  // Sizes the children first, so that the client size read below is the one the grid will have.
  Layout();
  int width = 0;
  int height = 0;
  previewGrid_->GetClientSize(width, height);
  // Gives the names two thirds of the width, counted from at least 240 pixels: a width of 300
  // gives 200, and a window not yet sized, at 0, gives 160.
  previewGrid_->SetNameColumnWidth(std::max(width, 240) / 3 * 2);
  previewGrid_->Relayout();
  previewGrid_->Redraw();
}

void LQuorriAppSettingsFonts::OnColorChanged(std::size_t index) {
  context_.pages.gridColors[index] = FromColour(colorButtons_[index]->GetColour());
  // Live: every grid on the screen shows the colour now; Cancel reloads them.
  LColorScheme preview;
  // A temporary colour scheme carries the values to the grid's loader, so the user's own scheme in
  // the context is not touched by the preview.
  StoreGridColors(context_.pages.gridColors, preview);
  LoadGridColorsFromSettings(preview);
}

void LQuorriAppSettingsFonts::SetGridColors(const LGridColorValues& colors) {
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // Setting a picker from code sends no change event, so OnColorChanged() does not run. The
    // stored colours are written here as well, and the grids are refreshed once after the loop
    // instead of once per colour.
    colorButtons_[i]->SetColour(ToColour(colors[i]));
    context_.pages.gridColors[i] = colors[i];
  }
  LColorScheme preview;
  StoreGridColors(colors, preview);
  LoadGridColorsFromSettings(preview);
  Refresh();
}

bool LQuorriAppSettingsFonts::Store() {
  LOptionsPages& pages = context_.pages;
  pages.generatePreviewOnOpen = preview_->GetValue();
  pages.darkMode = darkMode_->GetValue();
  pages.gridCompactHorizMode = compact_->GetValue();
  pages.useTabForIndent = useTabs_->GetValue();
  pages.largeFileViewSizeText = FromWx(largeFile_->GetValue());
  pages.tabWidthText = FromWx(tabWidth_->GetValue());
  // Read again from the control, besides the handler that follows its changes. Font name and
  // encoding are absent here because their handlers have already written them.
  if (size_->GetValue() >= 1) context_.editorFont.Size = size_->GetValue();
  for (std::size_t i = 0; i < colorButtons_.size(); ++i)
    pages.gridColors[i] = FromColour(colorButtons_[i]->GetColour());
  return true;
}

// Text colors -----------------------------------------------------------------

LQuorriAppSettingsTextColors::LQuorriAppSettingsTextColors(wxWindow* parent,
                                                           LOptionsSheetContext& context,
                                                           int userInterfaceMode)
    : LOptionsPage(parent, wxID_ANY), context_(context), mode_(userInterfaceMode) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* formatRow = new wxBoxSizer(wxHORIZONTAL);
  formatRow->Add(Label(this, "Format:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  format_ = new wxChoice(this, kFormatId);
  format_->Append("XML");
  format_->Append("JSON");
  formatRow->Add(format_);
  top->Add(formatRow, 0, wxALL, 6);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(Label(this, "Elements"));
  elements_ = new wxListBox(this, kElementsId, wxDefaultPosition, wxSize(190, 260));
  wxFont listFont = elements_->GetFont();
  listFont.SetPointSize(9);
  listFont.SetWeight(wxFONTWEIGHT_SEMIBOLD);
  elements_->SetFont(listFont);
  left->Add(elements_, 1, wxEXPAND | wxTOP, 2);
  left->Add(Label(this, "Color"), 0, wxTOP, 6);
  color_ = new wxColourPickerCtrl(this, kColorId, *wxBLACK);
  left->Add(color_, 0, wxTOP, 2);
  body->Add(left, 0, wxEXPAND | wxRIGHT, 8);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(Label(this, "Sample"));
  sample_ = new LQuorriStyledTextCtrl(this, kSampleId, wxDefaultPosition, wxSize(320, 260),
                                      wxBORDER_STATIC);
  sample_->SetCodePage(wxSTC_CP_UTF8);
  // Mode 2 is Scintilla's wrapping between any characters. Long sample lines therefore fold, and
  // the horizontal scroll bar is switched off below.
  sample_->SetWrapMode(2);
  sample_->SetMarginWidth(0, 0);
  sample_->SetMarginWidth(1, 0);
  sample_->SetUseHorizontalScrollBar(false);
  const wxString face = ToWx(context_.editorFont.Name);
  // Sets the editor's font on the first 128 styles, so whichever of them the lexer uses shows the
  // same face. An empty face name or a size of 0 leaves the control's own default.
  for (int style = 0; style < 128; ++style) {
    if (!face.empty()) sample_->StyleSetFaceName(style, face);
    if (context_.editorFont.Size > 0) sample_->StyleSetSize(style, context_.editorFont.Size);
  }
  right->Add(sample_, 1, wxEXPAND | wxTOP, 2);
  body->Add(right, 1, wxEXPAND);
  top->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  SetSizer(top);

  // When this runs the list already has its new selection while current_ still names the old
  // element. The picker's colour is therefore saved first and the new element's colour loaded
  // after; the other way round, the old element's colour would no longer be in the picker.
  elements_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
    StoreCurrentColor();
    LoadSelectedColor();
  });
  // Saves before repainting, because the sample is coloured from the context and not from the
  // picker.
  color_->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent&) {
    StoreCurrentColor();
    ApplyColorsToSample();
  });
  format_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowElements(format_->GetSelection()); });
  // A selection made from code sends no wxEVT_CHOICE, so the first list is filled by the direct
  // call.
  format_->SetSelection(0);
  ShowElements(0);
}

void LQuorriAppSettingsTextColors::OnFirstShown() {
  // Colours the sample again from the scheme as it stands when the page is first opened.
  ApplyColorsToSample();
}

void LQuorriAppSettingsTextColors::ShowElements(int format) {
  // Only 1 means JSON; any other value, also -1 for no selection, is taken as XML.
  shownFormat_ = format == 1 ? 1 : 0;
  elements_->Clear();
  for (const LTextColorElement& element : TextColorElements(shownFormat_))
    elements_->Append(ToWx(element.name));
  // Sends no event, so the colour is loaded by hand. That also moves current_ to an element of the
  // new format; until then it is still a row of the other format's list and must not be used for
  // saving.
  elements_->SetSelection(0);
  LoadSelectedColor();
  const char* text = shownFormat_ == 1
                         ? "{\n  \"person\": {\n    \"name\": \"Alice\",\n    \"age\": 42,\n"
                           "    \"publisher\": true,\n    \"children\": [\"Bob\"]\n  }\n}"
                         : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Sample text -->\n"
                           "<name age=\"42\">\n  Content\n</name>";
  // The lexer is set before the text goes in, and the colours follow at the end, once there is
  // text to colour.
  SetupEditorLexer(sample_->DirectFunction(), sample_->DirectPointer(),
                   shownFormat_ == 1 ? kEditorSyntaxJSON : kEditorSyntaxXML, false, true, false,
                   context_.colors, mode_, nullptr, &sample_->WordLists());
  // A read-only Scintilla control refuses changes from code too, so the lock is lifted while the
  // sample is replaced and then set again.
  sample_->SetReadOnly(false);
  sample_->BeginUndoAction();
  sample_->ClearAll();
  sample_->AppendText(wxString::FromUTF8(text));
  sample_->EndUndoAction();
  sample_->SetReadOnly(true);
  ApplyColorsToSample();
}

void LQuorriAppSettingsTextColors::StoreCurrentColor() {
  const auto elements = TextColorElements(shownFormat_);
  // Nothing is saved while no element is loaded (-1), or when the row lies beyond the list of the
  // format shown.
  if (current_ < 0 || static_cast<std::size_t>(current_) >= elements.size()) return;
  context_.colors.SetColor(elements[current_].tag, FromColour(color_->GetColour()));
}

void LQuorriAppSettingsTextColors::LoadSelectedColor() {
  const auto elements = TextColorElements(shownFormat_);
  const int selected = elements_->GetSelection();
  if (selected < 0 || static_cast<std::size_t>(selected) >= elements.size()) {
    // With -1 here, a later StoreCurrentColor() does not write the black placeholder into some
    // element.
    current_ = -1;
    color_->SetColour(*wxBLACK);
    return;
  }
  current_ = selected;
  color_->SetColour(ToColour(TextElementColor(context_.colors, elements[selected])));
}

void LQuorriAppSettingsTextColors::ApplyColorsToSample() {
  ApplyEditorStyleColors(sample_->DirectFunction(), sample_->DirectPointer(), true, context_.colors,
                         mode_);
  ApplyEditorBaseColors(sample_->DirectFunction(), sample_->DirectPointer(), context_.colors);
  // JSON text is styled by this explicit call up to its end, while the XML sample does without
  // one.
  if (shownFormat_ == 1) sample_->StyleJSONTo(sample_->GetLength());
  sample_->Refresh();
}

bool LQuorriAppSettingsTextColors::Store() {
  StoreCurrentColor();
  return true;
}

// Java --------------------------------------------------------------------------

LQuorriAppSettingsJava::LQuorriAppSettingsJava(wxWindow* parent, LOptionsSheetContext& context)
    : LOptionsPage(parent, wxID_ANY), context_(context) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Java runtime path");
  wxWindow* box = group->GetStaticBox();
  setManually_ = new wxCheckBox(box, kSetManuallyId, "Set manually");
  group->Add(setManually_, 0, wxALL, 4);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  path_ = new wxTextCtrl(box, kPathId, ToWx(context_.options.JavaRuntimePath));
  row->Add(path_, 1, wxRIGHT, 4);
  browse_ = new wxButton(box, kBrowseId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  row->Add(browse_);
  group->Add(row, 0, wxEXPAND | wxALL, 4);
  auto* info = new wxStaticText(
      box, kInfoId,
      "Locate the 64-bit libjvm.so if the Java runtime can't be loaded automatically."
      "\n\nIf a Java runtime is installed, please check that JAVA_HOME names it, or that "
      "/usr/lib/jvm/default-java points to it. Please contact us if you need assistance.");
  info->Wrap(420);
  group->Add(info, 0, wxALL, 4);
  top->Add(group, 0, wxEXPAND | wxALL, 6);
  SetSizer(top);
  // The box governs the field and the button beside it, which are usable only while it is ticked.
  setManually_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControlStates(); });
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        // The chooser starts without a path. Cancelling keeps the field's text, and a choice
        // replaces it without a text event.
        std::u16string path;
        if (!context_.chooser.AskOpenPath(
                path, u"Please select libjvm.so",
                {{u"Shared libraries (*.so)", u"*.so"}, {u"All Files (*.*)", u"*.*"}}))
          return;
        path_->ChangeValue(ToWx(path));
      },
      kBrowseId);
  UpdateControlStates();
}

void LQuorriAppSettingsJava::UpdateControlStates() {
  // Disabling keeps the typed path, so ticking the box again brings it back.
  path_->Enable(setManually_->GetValue());
  browse_->Enable(setManually_->GetValue());
}

bool LQuorriAppSettingsJava::Store() {
  context_.pages.javaSetManually = setManually_->GetValue();
  // The path is stored whether or not the box is ticked; the flag above says whether it was to be
  // set by hand.
  context_.pages.javaRuntimePath = FromWx(path_->GetValue());
  return true;
}

// Schematron --------------------------------------------------------------------

LQuorriAppSettingsSchematron::LQuorriAppSettingsSchematron(wxWindow* parent,
                                                           LOptionsSheetContext& context)
    : LOptionsPage(parent, wxID_ANY), context_(context) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  // Builds a row with a path field. A null label leaves out the caption and a null button leaves
  // out the browse button; `edit` is always set, so the member passed in can be used after the
  // call.
  auto pathRow = [this](wxSizer* sizer, wxWindow* parent, const char* label, int editId,
                        wxTextCtrl*& edit, int buttonId, wxButton** button) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (label)
      row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    edit = new wxTextCtrl(parent, editId, "");
    row->Add(edit, 1, wxRIGHT, 4);
    if (button) {
      *button =
          new wxButton(parent, buttonId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
      row->Add(*button);
    }
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
  };
  preProcess_ = new wxCheckBox(this, kPreProcessId, "Includes pre-process step");
  top->Add(preProcess_, 0, wxLEFT | wxTOP, 6);
  auto* includes = new wxBoxSizer(wxHORIZONTAL);
  always_ =
      new wxRadioButton(this, kAlwaysId, "Always", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  onlyWithIncludes_ = new wxRadioButton(this, kOnlyWithIncludesId, "Only if includes are present");
  includes->Add(always_, 0, wxRIGHT, 12);
  includes->Add(onlyWithIncludes_);
  top->Add(includes, 0, wxLEFT | wxTOP, 6);
  pathRow(top, this, "XSL:", kPreProcessXSLId, preProcessXSL_, kBrowsePreProcessId,
          &browsePreProcess_);
  abstract_ = new wxCheckBox(this, kAbstractId, "Abstract patterns pre-process step");
  top->Add(abstract_, 0, wxLEFT | wxTOP, 6);
  pathRow(top, this, "XSL:", kAbstractXSLId, abstractXSL_, kBrowseAbstractId, &browseAbstract_);
  // Starts the second of three radio groups on this page. Without wxRB_GROUP here these buttons
  // would join the pair for the includes step, and choosing one would clear that pair.
  svrl_ = new wxRadioButton(this, kSVRLId, "Use enhanced reporting (SVRL)", wxDefaultPosition,
                            wxDefaultSize, wxRB_GROUP);
  isoText_ =
      new wxRadioButton(this, kISOTextId, "Use ISO XSL implementation with simple text output:");
  top->Add(svrl_, 0, wxLEFT | wxTOP, 6);
  top->Add(isoText_, 0, wxLEFT | wxTOP, 6);
  pathRow(top, this, nullptr, kISOXSLId, isoXSL_, kBrowseISOId, &browseISO_);
  auto* separator = new wxBoxSizer(wxHORIZONTAL);
  separator->Add(Label(this, "Separator for error messages:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 8);
  singleNewLine_ = new wxRadioButton(this, kSingleNewLineId, "Single new-line", wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP);
  doubleNewLine_ = new wxRadioButton(this, kDoubleNewLineId, "Double new-line");
  separator->Add(singleNewLine_, 0, wxRIGHT, 12);
  separator->Add(doubleNewLine_);
  top->Add(separator, 0, wxLEFT | wxTOP, 6);
  top->Add(Label(this, "Version 1.5 XSL implementation with simple text output:"), 0,
           wxLEFT | wxTOP, 6);
  // Kept only as a local, because UpdateControlStates() does not switch this button.
  wxButton* browseVersion15 = nullptr;
  pathRow(top, this, nullptr, kVersion15XSLId, version15XSL_, kBrowseVersion15Id, &browseVersion15);
  top->Add(Label(this, "Processing Instruction for Schematron schema reference:"), 0,
           wxLEFT | wxTOP, 6);
  // The name of the processing instruction is no file, so the row has no browse button and its id
  // of 0 goes unused.
  pathRow(top, this, nullptr, kPINameId, piName_, 0, nullptr);
  SetSizer(top);

  for (int id : {kPreProcessId, kAbstractId})
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControlStates(); }, id);
  for (int id : {kSVRLId, kISOTextId})
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateControlStates(); }, id);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        Browse(isoXSL_, u"Please select the ISO Schematron XSL with simple text output:");
      },
      kBrowseISOId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        Browse(version15XSL_,
               u"Please select the Version 1.5 Schematron XSL with simple text output:");
      },
      kBrowseVersion15Id);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        Browse(preProcessXSL_, u"Please select an XSL for the pre-process step:");
      },
      kBrowsePreProcessId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        Browse(abstractXSL_, u"Please select the abstract pattern pre-process XSL");
      },
      kBrowseAbstractId);
  // Fills the controls and sets their states, so it has to wait until all of them exist.
  ShowValues();
}

void LQuorriAppSettingsSchematron::ShowValues() {
  const LSchematronSettings& values = context_.pages.schematron;
  preProcess_->SetValue(values.SchematronDoPreProcess);
  always_->SetValue(values.SchematronInclPreProcessAlways);
  // Both buttons of a pair are set, one as the opposite of the other, so just one is on whatever
  // the setting holds.
  onlyWithIncludes_->SetValue(!values.SchematronInclPreProcessAlways);
  preProcessXSL_->ChangeValue(ToWx(values.SchematronPreProcessXSL));
  abstract_->SetValue(values.SchematronDoAbstract);
  abstractXSL_->ChangeValue(ToWx(values.SchematronAbstractXSL));
  svrl_->SetValue(values.SchematronUseSVRL);
  isoText_->SetValue(!values.SchematronUseSVRL);
  isoXSL_->ChangeValue(ToWx(values.SchematronXSLImplText));
  // Only 1 selects the double new-line; 0 and any other number show as single. Store() writes back
  // 1 or 0.
  singleNewLine_->SetValue(values.SchematronErrorSeparator != 1);
  doubleNewLine_->SetValue(values.SchematronErrorSeparator == 1);
  version15XSL_->ChangeValue(ToWx(values.Schematron1_5XSLImplText));
  piName_->ChangeValue(ToWx(values.SchematronPIName));
  // Setting values from code sends no events, so the enabled states have to be brought in line
  // here.
  UpdateControlStates();
}

void LQuorriAppSettingsSchematron::OnFirstShown() {
  // Fills the controls again, so the page opens with what the settings hold at that moment and not
  // with what they held when the sheet was made.
  ShowValues();
}

void LQuorriAppSettingsSchematron::UpdateControlStates() {
  const bool preProcess = preProcess_->GetValue();
  // The choice between "Always" and "Only if includes are present", and the step's stylesheet,
  // count only while the pre-process step is on. Disabled controls keep their values, and Store()
  // still saves them.
  for (wxWindow* window : std::initializer_list<wxWindow*>{always_, onlyWithIncludes_,
                                                           preProcessXSL_, browsePreProcess_})
    window->Enable(preProcess);
  abstractXSL_->Enable(abstract_->GetValue());
  browseAbstract_->Enable(abstract_->GetValue());
  const bool isoText = isoText_->GetValue();
  // The separator buttons go with the ISO text output, so SVRL reporting disables them together
  // with its stylesheet field.
  for (wxWindow* window :
       std::initializer_list<wxWindow*>{isoXSL_, browseISO_, singleNewLine_, doubleNewLine_})
    window->Enable(isoText);
}

void LQuorriAppSettingsSchematron::Browse(wxTextCtrl* target, const char16_t* title) {
  // The chooser is handed the field's present path. When it returns false the field is left as it
  // is; only a confirmed choice replaces the text.
  std::u16string path = FromWx(target->GetValue());
  if (!context_.chooser.AskOpenPath(
          path, title,
          {{u"XSL files (*.xsl, *.xslt)", u"*.xsl;*.xslt"}, {u"All files (*.*)", u"*.*"}}))
    return;
  target->ChangeValue(ToWx(path));
}

bool LQuorriAppSettingsSchematron::Store() {
  LSchematronSettings& values = context_.pages.schematron;
  // Reads all controls, the disabled ones included, so a stylesheet path survives its step being
  // switched off.
  values.SchematronDoPreProcess = preProcess_->GetValue();
  values.SchematronInclPreProcessAlways = always_->GetValue();
  values.SchematronPreProcessXSL = FromWx(preProcessXSL_->GetValue());
  values.SchematronDoAbstract = abstract_->GetValue();
  values.SchematronAbstractXSL = FromWx(abstractXSL_->GetValue());
  values.SchematronUseSVRL = svrl_->GetValue();
  values.SchematronXSLImplText = FromWx(isoXSL_->GetValue());
  values.SchematronErrorSeparator = doubleNewLine_->GetValue() ? 1 : 0;
  values.Schematron1_5XSLImplText = FromWx(version15XSL_->GetValue());
  values.SchematronPIName = FromWx(piName_->GetValue());
  return true;
}

// File extensions -----------------------------------------------------------------

LQuorriAppSettingsFileExtensions::LQuorriAppSettingsFileExtensions(wxWindow* parent,
                                                                   LOptionsSheetContext& context)
    : LOptionsPage(parent, wxID_ANY), context_(context), entries_(context.fileExtensions.Entries) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(Label(this, "File extensions:"));
  list_ = TitleList(this, kListId, "Extension", 96, wxLC_SORT_ASCENDING);
  list_->SetMinSize(wxSize(130, 260));
  left->Add(list_, 1, wxEXPAND | wxTOP, 2);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, kAddId, "Add"), 0, wxRIGHT, 4);
  buttons->Add(new wxButton(this, kRemoveId, "Remove"));
  left->Add(buttons, 0, wxTOP, 4);
  top->Add(left, 0, wxEXPAND | wxALL, 6);

  auto* fields = new wxFlexGridSizer(2, 4, 6);
  fields->AddGrowableCol(1);
  fields->Add(Label(this, "Description:"), 0, wxALIGN_CENTER_VERTICAL);
  description_ = new wxTextCtrl(this, kDescriptionId, "");
  fields->Add(description_, 1, wxEXPAND);
  auto choice = [&](const char* label, int id, std::initializer_list<const char*> items) {
    fields->Add(Label(this, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* box = new wxChoice(this, id);
    for (const char* item : items) box->Append(item);
    fields->Add(box, 1, wxEXPAND);
    return box;
  };
  format_ = choice("Format:", kFormatId, {"XML", "JSON", "YAML", "Generic text"});
  type_ = choice("Type:", kTypeId, {"Not set", "W3C Schema", "DTD", "Schematron", "JSON-LD"});
  view_ = choice("Default view:", kViewId, {"Text", "Grid"});
  top->Add(fields, 1, wxALL, 6);
  SetSizer(top);

  // Each row carries the index of its entry in entries_, the page's own copy. Rows move when the
  // list is sorted, so the index and not the row number leads to the entry. Entries are not erased
  // from the copy, which keeps these indexes valid.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const long item = list_->InsertItem(list_->GetItemCount(), ToWx(entries_[i].Extension));
    list_->SetItemData(item, static_cast<long>(i));
  }
  list_->Bind(wxEVT_LIST_ITEM_SELECTED,
              [this](wxListEvent& event) { LoadEntry(event.GetIndex()); });
  // The fields still show the row being left, so they are saved to its entry before another one is
  // loaded.
  list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& event) {
    StoreEntry(event.GetIndex());
    current_ = -1;
  });
  list_->Bind(wxEVT_LIST_ITEM_ACTIVATED,
              [this](wxListEvent& event) { list_->EditLabel(event.GetIndex()); });
  list_->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& event) {
    if (event.IsEditCancelled()) return;
    // The extension is written to the entry straight from the event's label; the other fields wait
    // for StoreEntry().
    const auto index = list_->GetItemData(event.GetIndex());
    entries_[static_cast<std::size_t>(index)].Extension = FromWx(event.GetLabel());
    // The list sorts by the new label once the edit has ended.
    CallAfter([this] { Resort(); });
  });
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        entries_.push_back(LFileExtensionEntry{});
        const long item = list_->InsertItem(list_->GetItemCount(), "<new>");
        // The new entry is the last of entries_, whatever row it got. The index has to be set
        // before SelectItem(), whose event loads the entry through it.
        list_->SetItemData(item, static_cast<long>(entries_.size() - 1));
        SelectItem(list_, item);
        list_->SetFocus();
        list_->EditLabel(item);
      },
      kAddId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        const long item = SelectedItem(list_);
        if (item < 0) return;
        // The row is going away, so it must no longer count as the one loaded.
        current_ = -1;
        // The entry's copy is dropped: an empty extension marks it removed.
        entries_[static_cast<std::size_t>(list_->GetItemData(item))].Extension.clear();
        list_->DeleteItem(item);
      },
      kRemoveId);
  if (list_->GetItemCount() > 0) SelectItem(list_, 0);
}

void LQuorriAppSettingsFileExtensions::Resort() {
  // wxWidgets hands the comparison the item data of two rows, which here are indexes into
  // entries_, and the page itself as the third value, because a plain function pointer cannot
  // capture it. Case is ignored, so "XML" and "xml" compare as equal.
  list_->SortItems(
      [](wxIntPtr a, wxIntPtr b, wxIntPtr self) -> int {
        auto* page = reinterpret_cast<LQuorriAppSettingsFileExtensions*>(self);
        return ToWx(page->entries_[static_cast<std::size_t>(a)].Extension)
            .CmpNoCase(ToWx(page->entries_[static_cast<std::size_t>(b)].Extension));
      },
      reinterpret_cast<wxIntPtr>(this));
}

void LQuorriAppSettingsFileExtensions::LoadEntry(long item) {
  if (item < 0) return;
  current_ = item;
  const LFileExtensionEntry& entry = entries_[static_cast<std::size_t>(list_->GetItemData(item))];
  description_->ChangeValue(ToWx(entry.Description));
  // A number the choice has no row for, such as a Format of 7, shows as no selection instead of as
  // some other format.
  format_->SetSelection(entry.Format >= 0 && entry.Format < 4 ? entry.Format : wxNOT_FOUND);
  type_->SetSelection(entry.Type >= 0 && entry.Type < 5 ? entry.Type : wxNOT_FOUND);
  view_->SetSelection(entry.DefaultView >= 0 && entry.DefaultView < 2 ? entry.DefaultView
                                                                      : wxNOT_FOUND);
}

void LQuorriAppSettingsFileExtensions::StoreEntry(long item) {
  // Called with -1 when nothing is selected, and then does nothing.
  if (item < 0 || item >= list_->GetItemCount()) return;
  LFileExtensionEntry& entry = entries_[static_cast<std::size_t>(list_->GetItemData(item))];
  entry.Description = FromWx(description_->GetValue());
  entry.Format = format_->GetSelection();
  entry.Type = type_->GetSelection();
  entry.DefaultView = view_->GetSelection();
}

bool LQuorriAppSettingsFileExtensions::Store() {
  // The selected entry has not been left yet, so its latest field values are still only in the
  // controls; without this call they would be lost.
  StoreEntry(SelectedItem(list_));
  std::vector<LFileExtensionEntry> items;
  // Collects entries by walking the rows. A removed entry has no row and so drops out, and the
  // result follows the order of the list.
  for (long item = 0; item < list_->GetItemCount(); ++item)
    items.push_back(entries_[static_cast<std::size_t>(list_->GetItemData(item))]);
  StoreFileExtensionEntries(std::move(items), context_.fileExtensions);
  return true;
}

// Certificates --------------------------------------------------------------------

LQuorriAppSettingsCertificates::LQuorriAppSettingsCertificates(wxWindow* parent,
                                                               LOptionsSheetContext& context)
    : LOptionsPage(parent, wxID_ANY), context_(context) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* listRow = new wxBoxSizer(wxHORIZONTAL);
  list_ = TitleList(this, kListId, "Title", 460);
  listRow->Add(list_, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(new wxButton(this, kNewId, "New"), 0, wxBOTTOM, 4);
  buttons->Add(new wxButton(this, kDeleteId, "Delete"), 0, wxBOTTOM, 4);
  assign_ = new wxButton(this, kAssignId, "Assign Certificate...");
  buttons->Add(assign_);
  listRow->Add(buttons, 0, wxLEFT, 6);
  top->Add(listRow, 1, wxEXPAND | wxALL, 6);
  showOnToolbar_ = new wxCheckBox(this, kShowOnToolbarId, "Show on toolbar");
  top->Add(showOnToolbar_, 0, wxLEFT | wxRIGHT, 6);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Currently assigned certificate");
  auto* grid = new wxFlexGridSizer(2, 4, 6);
  // The order matches details_, which ShowCertificateDetails() fills by fixed positions from the
  // store at 0 to the expiry date at 4. A change here has to be made there too.
  const std::pair<const char*, int> rows[] = {{"Store:", kStoreId},
                                              {"Issued by:", kIssuerId},
                                              {"Issued for:", kSubjectId},
                                              {"Friendly name:", kFriendlyNameId},
                                              {"Expiration date:", kExpiryId}};
  for (std::size_t i = 0; i < details_.size(); ++i) {
    grid->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, rows[i].first));
    details_[i] = new wxStaticText(group->GetStaticBox(), rows[i].second, "", wxDefaultPosition,
                                   wxSize(320, -1), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    grid->Add(details_[i]);
  }
  group->Add(grid, 0, wxALL, 4);
  top->Add(group, 0, wxEXPAND | wxALL, 6);
  SetSizer(top);

  // Items carry the index of their record: the records live in a vector.
  for (std::size_t i = 0; i < context_.pages.certificates.size(); ++i) {
    const long item =
        list_->InsertItem(list_->GetItemCount(), ToWx(context_.pages.certificates[i].Title));
    list_->SetItemData(item, static_cast<long>(i));
  }
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
    current_ = event.GetIndex();
    ShowCertificateDetails(RecordOfItem(current_));
    UpdateControlStates();
  });
  // Unlike on the tools page nothing is saved on leaving a row, because title, toolbar flag and
  // certificate go into the record as they are changed.
  list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) {
    current_ = -1;
    ShowCertificateDetails(nullptr);
    UpdateControlStates();
  });
  list_->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [this](wxListEvent& event) {
    if (!RecordOfItem(event.GetIndex())) event.Veto();
  });
  list_->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& event) {
    if (event.IsEditCancelled()) return;
    if (LCertificateID* record = RecordOfItem(event.GetIndex()))
      record->Title = FromWx(event.GetLabel());
  });
  // Writes at once to the record of the selected row; with none selected current_ is -1 and the
  // click changes nothing.
  showOnToolbar_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    if (LCertificateID* record = RecordOfItem(current_))
      record->ShowOnToolbar = showOnToolbar_->GetValue();
  });
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        LCertificateID record;
        record.Title = u"New certificate";
        context_.pages.certificates.push_back(record);
        const long item = list_->InsertItem(0, "New certificate");
        // The record was appended, so its index is the last one, while its row is at the top. The
        // index must be in place before SelectItem() raises the event that looks the record up.
        list_->SetItemData(item, static_cast<long>(context_.pages.certificates.size() - 1));
        SelectItem(list_, item);
        list_->SetFocus();
        list_->EditLabel(item);
        UpdateControlStates();
      },
      kNewId);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        const long item = SelectedItem(list_);
        if (!RecordOfItem(item)) return;
        // Read before the row is deleted, since the index goes with it.
        const long index = static_cast<long>(list_->GetItemData(item));
        list_->DeleteItem(item);
        auto& records = context_.pages.certificates;
        records.erase(records.begin() + index);
        // Erasing moves the later records down by one, so the indexes above the erased one follow.
        // With records 0 to 3 and 1 deleted, the rows holding 2 and 3 become 1 and 2. This has to
        // be done before another row is selected, or it would show the wrong record.
        for (long i = 0; i < list_->GetItemCount(); ++i)
          if (const long data = static_cast<long>(list_->GetItemData(i)); data > index)
            list_->SetItemData(i, data - 1);
        current_ = -1;
        ShowCertificateDetails(nullptr);
        if (list_->GetItemCount() > 0) SelectItem(list_, 0);
        UpdateControlStates();
      },
      kDeleteId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnAssign(); }, kAssignId);
  // The bindings are in place by now, so this selection also shows the first certificate's
  // details.
  if (list_->GetItemCount() > 0) SelectItem(list_, 0);
  UpdateControlStates();
}

LCertificateID* LQuorriAppSettingsCertificates::RecordOfItem(long item) const {
  // Checks both the row and the index it carries, and gives null if either is out of range. The
  // pointer leads into a vector: it is good only until a record is added or erased, so it should
  // be looked up anew and not kept.
  if (item < 0 || item >= list_->GetItemCount()) return nullptr;
  const long index = static_cast<long>(list_->GetItemData(item));
  auto& records = context_.pages.certificates;
  return index >= 0 && static_cast<std::size_t>(index) < records.size() ? &records[index] : nullptr;
}

void LQuorriAppSettingsCertificates::UpdateControlStates() {
  const bool one = list_->GetSelectedItemCount() == 1;
  assign_->Enable(one);
  showOnToolbar_->Enable(one);
}

void LQuorriAppSettingsCertificates::ShowCertificateDetails(const LCertificateID* record) {
  // Cleared first, so no details of the previous record remain when there is no record or its
  // certificate cannot be read.
  for (wxStaticText* text : details_) text->SetLabel("");
  if (!record) return;
  // Set before the certificate is looked up, so the flag is right even for a record that has no
  // certificate yet.
  showOnToolbar_->SetValue(record->ShowOnToolbar);
  LCertificateChoice details;
  if (!CertificateDetailsOf(*record, details)) return;
  details_[0]->SetLabel(ToWx(record->Store));
  details_[1]->SetLabel(ToWx(details.issuer));
  details_[2]->SetLabel(ToWx(details.subject));
  details_[3]->SetLabel(ToWx(details.friendlyName));
  details_[4]->SetLabel(ToWx(FormatLocalDateTime(details.notAfter)));
}

std::vector<std::u16string> LQuorriAppSettingsCertificates::DetailTexts() const {
  std::vector<std::u16string> texts;
  // In the order of details_: store, issuer, subject, friendly name, expiry date.
  for (const wxStaticText* text : details_) texts.push_back(FromWx(text->GetLabel()));
  return texts;
}

void LQuorriAppSettingsCertificates::OnAssign() {
  LCertificateID* record = RecordOfItem(SelectedItem(list_));
  if (!record) return;
  const std::vector<std::u16string> stores = ListCertificateStorePaths();
  // Without a store there is nothing to choose from, so the user is told and the record keeps its
  // certificate.
  if (stores.empty()) {
    wxMessageBox("Unable to access system store for certificates!", "Tesloom",
                 wxOK | wxICON_WARNING, this);
    return;
  }
  LCertificateSelectDlg dialog(this, stores, u"");
  // A chooseCertificate function in the context takes the place of the modal loop and reports by
  // its result whether a choice was made.
  const bool chosen = context_.chooseCertificate ? context_.chooseCertificate(dialog)
                                                 : dialog.ShowModal() == wxID_OK;
  if (!chosen) return;
  const LCertificateID& certificate = dialog.Certificate();
  // Copies just what identifies the certificate. Title and toolbar flag belong to the user's
  // record and stay, and a cancelled dialog does not get this far.
  record->Store = certificate.Store;
  record->ID = certificate.ID;
  record->IDLen = certificate.IDLen;
  ShowCertificateDetails(record);
}

bool LQuorriAppSettingsCertificates::Store() {
  // The records were changed directly in the context while the page was used, so nothing waits to
  // be saved.
  return true;
}

// The sheet ---------------------------------------------------------------------

LQuorriAppSettings::LQuorriAppSettings(wxWindow* parent, LOptionsSheetContext& context,
                                       int requestedPage, int userInterfaceMode)
    : context_(context) {
  // The style decides which kind of book Create() makes, so it has to be set before that call.
  SetSheetStyle(wxPROPSHEET_LISTBOOK);
  Create(parent, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  CreateButtons(wxOK | wxCANCEL);
  wxBookCtrlBase* book = GetBookCtrl();
  AddPage(new LQuorriAppSettingsTools(book, context), kToolsPage, "Tools setup");
  AddPage(new LQuorriAppSettingsXSL(book, context), kXSLPage, "Parsers/XSL");
  AddPage(new LQuorriAppSettingsFonts(book, context), kEditorPage, "Editor");
  AddPage(new LQuorriAppSettingsTextColors(book, context, userInterfaceMode), kTextColorsPage,
          "Text colors");
  AddPage(new LQuorriAppSettingsJava(book, context), kJavaPage, "Java");
  AddPage(new LQuorriAppSettingsCertificates(book, context), kCertificatesPage,
          "Certificates setup");
  AddPage(new LQuorriAppSettingsFileExtensions(book, context), kFileExtensionsPage,
          "File extensions");
  // Made with the sheet, as the OK step knows it, but not among its pages.
  schematron_ = new LQuorriAppSettingsSchematron(this, context);
  schematron_->Hide();
  if (auto* listbook = dynamic_cast<wxListbook*>(book))
    listbook->GetListView()->SetMinSize(wxSize(130, -1));
  // Fits the dialog around the book, so it comes after the pages have been added.
  LayoutDialog();
  // The first page is always shown, even when another one was asked for.
  pages_.front()->MarkShown();
  // Marks a page as shown when the user turns to it, which is what makes StoreAndClose() validate
  // and save it. Skip() lets other handlers of the event run too.
  book->Bind(wxEVT_LISTBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
    const int page = event.GetSelection();
    if (page >= 0 && static_cast<std::size_t>(page) < pages_.size()) pages_[page]->MarkShown();
    event.Skip();
  });
  // An id that belongs to no page changes nothing, and the first page stays in front.
  SelectPageById(requestedPage);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { StoreAndClose(); }, wxID_OK);
}

void LQuorriAppSettings::AddPage(LOptionsPage* page, int id, const wxString& caption) {
  // The book, pageIds_ and pages_ grow together, so one position names the same page in all three.
  // Pages must therefore be added only through here and not be moved in the book.
  GetBookCtrl()->AddPage(page, caption);
  pageIds_.push_back(id);
  pages_.push_back(page);
}

LOptionsPage* LQuorriAppSettings::PageById(int id) const {
  for (std::size_t i = 0; i < pageIds_.size(); ++i)
    if (pageIds_[i] == id) return pages_[i];
  // Null for an id that was not added. The Schematron page is kept apart from pages_, so it is not
  // found here either.
  return nullptr;
}

int LQuorriAppSettings::ActivePageId() const {
  const int page = GetBookCtrl()->GetSelection();
  // Gives 0 when the book has no selected page.
  return page >= 0 && static_cast<std::size_t>(page) < pageIds_.size() ? pageIds_[page] : 0;
}

void LQuorriAppSettings::SelectPageById(int id) {
  for (std::size_t i = 0; i < pageIds_.size(); ++i) {
    if (pageIds_[i] != id) continue;
    GetBookCtrl()->SetSelection(i);
    // Marked directly as well, so the page counts as shown even if the selection did not change
    // and no page event came.
    pages_[i]->MarkShown();
    return;
  }
}

bool LQuorriAppSettings::StoreAndClose() {
  // Validates all shown pages before any is stored, so one bad field does not leave the settings
  // half saved. The page with the problem is brought to the front and the sheet stays open. Pages
  // not shown are not checked, as they will not be stored.
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i]->WasShown() && !pages_[i]->Validate()) {
      GetBookCtrl()->SetSelection(i);
      return false;
    }
  }
  // Pages never shown keep their values as they were read.
  for (LOptionsPage* page : pages_)
    if (page->WasShown()) page->Store();
  // The Schematron page is not in pages_, so the loops above pass it by; it is stored here under
  // the same condition, without the validation step.
  if (schematron_->WasShown()) schematron_->Store();
  LOptionsPages& values = context_.pages;
  // Tells the caller which groups of values were open to change. It relies on these ids having
  // been added in the constructor, since the result of PageById() is used without a null test.
  values.toolsShown = PageById(kToolsPage)->WasShown();
  values.xslShown = PageById(kXSLPage)->WasShown();
  values.editorShown = PageById(kEditorPage)->WasShown();
  values.certificatesShown = PageById(kCertificatesPage)->WasShown();
  values.schematronShown = schematron_->WasShown();
  // EndModal() may be called only while the dialog runs modally. Shown in any other way, the sheet
  // just records the result for its caller to read.
  if (IsModal())
    EndModal(wxID_OK);
  else
    SetReturnCode(wxID_OK);
  return true;
}
