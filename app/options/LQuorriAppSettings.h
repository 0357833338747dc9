#pragma once
// The Options sheet: a list of pages on the left, one page of settings on
// the right. It edits an LOptionsPages (app/OptionsSheetModel.h) that the
// application applies after OK; the Text colors page changes the colour
// table and the Editor page the editor font and the process's grid colours
// while the user picks, the File extensions page writes its table on OK.

#include <wx/panel.h>
#include <wx/propdlg.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options/OptionsSheetModel.h"

class LCertificateSelectDlg;
class LFileChooser;
class LGridPreviewModel;
class LGridView;
class LFileExtensionTable;
class LQuorriStyledTextCtrl;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxComboBox;
class wxListBox;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
struct LFontSetting;

// What the pages change and lean on besides the page values.
struct LOptionsSheetContext {
  LOptionsPages& pages;
  const LAppOptions& options;
  LFontSetting& editorFont;
  LFileExtensionTable& fileExtensions;
  LColorScheme& colors;
  LFileChooser& chooser;
  // Runs the certificate chooser of "Assign Certificate..."; true after OK.
  std::function<bool(LCertificateSelectDlg&)> chooseCertificate;
};

// One page: it knows whether it was shown and takes its values back on OK.
class LOptionsPage : public wxPanel {
public:
  LOptionsPage(wxWindow* parent, int id) : wxPanel(parent, id) {}
  // Called when the page comes to the front for the first time.
  virtual void OnFirstShown() {}
  // Checks the controls' values; false (with the reason shown) keeps the
  // sheet open on this page.
  virtual bool Validate() override { return wxPanel::Validate(); }
  // Takes the controls' values into the page values, once every page passed
  // its checks.
  virtual bool Store() { return true; }
  bool WasShown() const { return shown_; }
  void MarkShown() {
    if (shown_) return;
    shown_ = true;
    OnFirstShown();
  }

private:
  bool shown_ = false;
};

class LQuorriAppSettingsTools : public LOptionsPage {
public:
  enum : int {
    kListId = 153,
    kCommandRadioId = 1001,
    kXSLRadioId = 1002,
    kCommandId = 148,
    kBrowseCommandId = 152,
    kXSLId = 158,
    kBrowseXSLId = 231,
    kOutputId = 160,
    kOutputMacrosId = 230,
    kArgumentsId = 149,
    kArgumentMacrosId = 162,
    kSetIconId = 154,
    kIconId = 155,
    kShowInMenuId = 156,
    kShowAsButtonId = 157,
    kShowOutputId = 1005,
    kNewId = 150,
    kDeleteId = 151,
  };
  LQuorriAppSettingsTools(wxWindow* parent, LOptionsSheetContext& context);
  bool Store() override;
  wxListCtrl* List() const { return list_; }
  void UpdateControlStates();

private:
  CTool* ToolOfItem(long item) const;
  void LoadDetails(long item);
  void StoreDetails(long item);
  void OnSelectionChanged(wxListEvent& event);
  void OnNew();
  void OnDelete();
  void ShowMacroMenu(wxButton* button, wxTextCtrl* target);
  void ShowToolIcon();

  LOptionsSheetContext& context_;
  wxListCtrl* list_ = nullptr;
  wxRadioButton* commandRadio_ = nullptr;
  wxRadioButton* xslRadio_ = nullptr;
  wxTextCtrl* command_ = nullptr;
  wxButton* browseCommand_ = nullptr;
  wxTextCtrl* xsl_ = nullptr;
  wxButton* browseXSL_ = nullptr;
  wxTextCtrl* output_ = nullptr;
  wxButton* outputMacros_ = nullptr;
  wxTextCtrl* arguments_ = nullptr;
  wxButton* argumentMacros_ = nullptr;
  wxButton* setIcon_ = nullptr;
  wxStaticBitmap* icon_ = nullptr;
  wxCheckBox* showInMenu_ = nullptr;
  wxCheckBox* showAsButton_ = nullptr;
  wxCheckBox* showOutput_ = nullptr;
  wxButton* delete_ = nullptr;
  long current_ = -1;  // the item whose details the controls show
  std::u16string iconFile_;
  int iconIndex_ = -1;
};

class LQuorriAppSettingsXSL : public LOptionsPage {
public:
  enum : int {
    kAltovaId = 1020,
    kSaxonId = 1021,
    kParserCountId = 1090,
    kDisplayCountId = 1091,
    kSaxonPathId = 1022,
    kValidatorPathId = 1060,
    kCheckXMLId = 1092,
    kCheckJSONId = 1089,
    kAnnotationsId = 1142,
  };
  LQuorriAppSettingsXSL(wxWindow* parent, LOptionsSheetContext& context);
  bool Store() override;

private:
  LOptionsSheetContext& context_;
  wxRadioButton* altova_ = nullptr;
  wxRadioButton* saxon_ = nullptr;
  wxTextCtrl* parserCount_ = nullptr;
  wxTextCtrl* displayCount_ = nullptr;
  wxTextCtrl* saxonPath_ = nullptr;
  wxTextCtrl* validatorPath_ = nullptr;
  wxCheckBox* checkXML_ = nullptr;
  wxCheckBox* checkJSON_ = nullptr;
  wxCheckBox* annotations_ = nullptr;
};

class LQuorriAppSettingsFonts : public LOptionsPage {
public:
  enum : int {
    kFontId = 1029,
    kSizeId = 1031,
    kEncodingId = 1059,
    kPreviewId = 1089,
    kDarkModeId = 1143,
    kCompactId = 1096,
    kLargeFileId = 1115,
    kTabWidthId = 1124,
    kUseTabsId = 1097,
    kStandardThemeId = 1113,
    kDarkThemeId = 1114,
  };
  static constexpr std::array<int, 9> kColorIds = {1103, 1104, 1105, 1106, 1107,
                                                   1108, 1110, 1111, 1112};
  static constexpr int kPreviewGridId = 99;
  LQuorriAppSettingsFonts(wxWindow* parent, LOptionsSheetContext& context);
  ~LQuorriAppSettingsFonts() override;
  bool Store() override;
  wxColourPickerCtrl* ColorButton(std::size_t i) const { return colorButtons_[i]; }
  // The grid that previews the grid colours and the compact mode.
  LGridView* PreviewGrid() const { return previewGrid_; }
  wxSpinCtrl* SizeControl() const { return size_; }
  wxCheckBox* CompactMode() const { return compact_; }

private:
  void SetGridColors(const LGridColorValues& colors);
  void OnColorChanged(std::size_t index);
  void FillPreviewGrid();

  LOptionsSheetContext& context_;
  wxComboBox* font_ = nullptr;
  wxSpinCtrl* size_ = nullptr;
  wxChoice* encoding_ = nullptr;
  wxCheckBox* preview_ = nullptr;
  wxCheckBox* darkMode_ = nullptr;
  wxCheckBox* compact_ = nullptr;
  wxTextCtrl* largeFile_ = nullptr;
  wxTextCtrl* tabWidth_ = nullptr;
  wxCheckBox* useTabs_ = nullptr;
  std::array<wxColourPickerCtrl*, 9> colorButtons_{};
  std::unique_ptr<LGridPreviewModel> previewModel_;
  LGridView* previewGrid_ = nullptr;
};

class LQuorriAppSettingsTextColors : public LOptionsPage {
public:
  enum : int { kFormatId = 1129, kElementsId = 1130, kColorId = 1132, kSampleId = 324 };
  LQuorriAppSettingsTextColors(wxWindow* parent, LOptionsSheetContext& context,
                               int userInterfaceMode);
  bool Store() override;
  void OnFirstShown() override;
  wxChoice* Format() const { return format_; }
  wxListBox* Elements() const { return elements_; }
  wxColourPickerCtrl* ColorButton() const { return color_; }
  LQuorriStyledTextCtrl* Sample() const { return sample_; }
  // Shows the elements of a format (0 XML, 1 JSON) with the first selected.
  void ShowElements(int format);
  void StoreCurrentColor();
  void LoadSelectedColor();

private:
  void ApplyColorsToSample();

  LOptionsSheetContext& context_;
  int mode_;
  wxChoice* format_ = nullptr;
  wxListBox* elements_ = nullptr;
  wxColourPickerCtrl* color_ = nullptr;
  LQuorriStyledTextCtrl* sample_ = nullptr;
  int shownFormat_ = 0;
  int current_ = -1;  // the element whose colour the button shows
};

class LQuorriAppSettingsJava : public LOptionsPage {
public:
  enum : int { kSetManuallyId = 1087, kPathId = 1060, kBrowseId = 1086, kInfoId = 1088 };
  LQuorriAppSettingsJava(wxWindow* parent, LOptionsSheetContext& context);
  bool Store() override;
  wxCheckBox* SetManually() const { return setManually_; }
  wxTextCtrl* Path() const { return path_; }

private:
  void UpdateControlStates();

  LOptionsSheetContext& context_;
  wxCheckBox* setManually_ = nullptr;
  wxTextCtrl* path_ = nullptr;
  wxButton* browse_ = nullptr;
};

// Built with the sheet but not one of its pages: the settings of the
// Schematron engine, which the sheet's OK applies when the page was shown.
class LQuorriAppSettingsSchematron : public LOptionsPage {
public:
  enum : int {
    kPreProcessId = 205,
    kAlwaysId = 206,
    kOnlyWithIncludesId = 207,
    kPreProcessXSLId = 208,
    kBrowsePreProcessId = 211,
    kAbstractId = 1023,
    kAbstractXSLId = 1024,
    kBrowseAbstractId = 1025,
    kSVRLId = 1027,
    kISOTextId = 1028,
    kISOXSLId = 210,
    kBrowseISOId = 214,
    kSingleNewLineId = 212,
    kDoubleNewLineId = 213,
    kVersion15XSLId = 209,
    kBrowseVersion15Id = 215,
    kPINameId = 1000,
  };
  LQuorriAppSettingsSchematron(wxWindow* parent, LOptionsSheetContext& context);
  void OnFirstShown() override;
  bool Store() override;
  void UpdateControlStates();

private:
  void ShowValues();
  void Browse(wxTextCtrl* target, const char16_t* title);

  LOptionsSheetContext& context_;
  wxCheckBox* preProcess_ = nullptr;
  wxRadioButton* always_ = nullptr;
  wxRadioButton* onlyWithIncludes_ = nullptr;
  wxTextCtrl* preProcessXSL_ = nullptr;
  wxButton* browsePreProcess_ = nullptr;
  wxCheckBox* abstract_ = nullptr;
  wxTextCtrl* abstractXSL_ = nullptr;
  wxButton* browseAbstract_ = nullptr;
  wxRadioButton* svrl_ = nullptr;
  wxRadioButton* isoText_ = nullptr;
  wxTextCtrl* isoXSL_ = nullptr;
  wxButton* browseISO_ = nullptr;
  wxRadioButton* singleNewLine_ = nullptr;
  wxRadioButton* doubleNewLine_ = nullptr;
  wxTextCtrl* version15XSL_ = nullptr;
  wxTextCtrl* piName_ = nullptr;
};

class LQuorriAppSettingsFileExtensions : public LOptionsPage {
public:
  enum : int {
    kListId = 1096,
    kAddId = 1100,
    kRemoveId = 1101,
    kDescriptionId = 1097,
    kFormatId = 1098,
    kTypeId = 1102,
    kViewId = 1099,
  };
  LQuorriAppSettingsFileExtensions(wxWindow* parent, LOptionsSheetContext& context);
  bool Store() override;
  wxListCtrl* List() const { return list_; }

private:
  void StoreEntry(long item);
  void LoadEntry(long item);
  void Resort();

  LOptionsSheetContext& context_;
  std::vector<LFileExtensionEntry> entries_;  // the items' copies, by item data
  wxListCtrl* list_ = nullptr;
  wxTextCtrl* description_ = nullptr;
  wxChoice* format_ = nullptr;
  wxChoice* type_ = nullptr;
  wxChoice* view_ = nullptr;
  long current_ = -1;
};

class LQuorriAppSettingsCertificates : public LOptionsPage {
public:
  enum : int {
    kListId = 1008,
    kNewId = 1006,
    kDeleteId = 1007,
    kAssignId = 1009,
    kShowOnToolbarId = 1016,
    kStoreId = 1012,
    kIssuerId = 1010,
    kSubjectId = 1011,
    kFriendlyNameId = 1013,
    kExpiryId = 1015,
  };
  LQuorriAppSettingsCertificates(wxWindow* parent, LOptionsSheetContext& context);
  bool Store() override;
  wxListCtrl* List() const { return list_; }
  // The detail texts as shown: store, issuer, subject, friendly name, expiry.
  std::vector<std::u16string> DetailTexts() const;

private:
  LCertificateID* RecordOfItem(long item) const;
  void ShowCertificateDetails(const LCertificateID* record);
  void UpdateControlStates();
  void OnAssign();

  LOptionsSheetContext& context_;
  wxListCtrl* list_ = nullptr;
  wxButton* assign_ = nullptr;
  wxCheckBox* showOnToolbar_ = nullptr;
  std::array<wxStaticText*, 5> details_{};
  long current_ = -1;
};

class LQuorriAppSettings : public wxPropertySheetDialog {
public:
  // Page ids of the sheet, in the order of its list.
  enum : int {
    kToolsPage = 1,
    kXSLPage = 2,
    kEditorPage = 3,
    kTextColorsPage = 7,
    kJavaPage = 4,
    kCertificatesPage = 5,
    kFileExtensionsPage = 6,
  };

  LQuorriAppSettings(wxWindow* parent, LOptionsSheetContext& context, int requestedPage,
                     int userInterfaceMode);

  // The Schematron page, made with the sheet but not added to it.
  LQuorriAppSettingsSchematron* SchematronPage() const { return schematron_; }
  // The page of an id; null when the sheet has none.
  LOptionsPage* PageById(int id) const;
  int ActivePageId() const;
  void SelectPageById(int id);
  // OK as its button does: every page stores its values (a refusal keeps the
  // sheet open on that page), the shown flags go into the page values.
  bool StoreAndClose();

private:
  void AddPage(LOptionsPage* page, int id, const wxString& caption);

  LOptionsSheetContext& context_;
  std::vector<int> pageIds_;
  std::vector<LOptionsPage*> pages_;
  LQuorriAppSettingsSchematron* schematron_ = nullptr;
};
