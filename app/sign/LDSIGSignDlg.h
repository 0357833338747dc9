#pragma once
// "Sign XML with Digital Signature": the key (a configured certificate, a
// PFX file or a password), the algorithms, what is signed (the whole
// document or elements by id) with which transforms, where the Signature
// goes, what KeyInfo holds and how signed files are named. The dialog only
// collects these values; the application turns them into a signing task.
// It is made once and shown again and again, so its values carry over.

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>

#include "app/sign/SignDialogModel.h"
#include "dialogs/controls/CReportCtrl.h"

class LCertificateSelectDlg;
class LUserQuestions;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// A report grid of the signing dialog whose cells are edited in place: a
// text field over the cell, or a drop-down list of choices.
class LSignListCtrl : public CReportCtrl {
public:
  // Whether a cell may be edited and, for a list, its choices (empty: text).
  std::function<bool(int row, int column, std::vector<std::u16string>& choices)> canEdit;
  // An edit ended with a new text (and, for a list, the chosen index).
  std::function<void(int row, int column, const std::u16string& text, int choice)> onEdited;

  // Starts editing the cell of the row and column; false when it may not be.
  bool EditCell(int row, int column);
  // The field or list of an edit under way; null otherwise.
  wxTextCtrl* TextEditor() const { return textEditor_; }
  wxComboBox* ListEditor() const { return listEditor_; }
  // Ends an edit under way, keeping (or dropping) what it holds.
  void FinishEdit(bool store) { EndEdit(store); }

protected:
  bool BeginEdit(int row, int position, unsigned key) override;
  void EndEdit(bool store) override;
  bool IsEditing() const override { return textEditor_ || listEditor_; }

private:
  wxTextCtrl* textEditor_ = nullptr;
  wxComboBox* listEditor_ = nullptr;
  bool listOpen_ = false;  // the drop-down part is open
  int editRow_ = -1;
  int editColumn_ = -1;
  bool ending_ = false;
};

class LDSIGSignDlg : public wxDialog {
public:
  enum : int {
    kSelectId = 1004,
    kIssuerId = 1005,
    kSubjectId = 1006,
    kEnvelopedId = 1007,
    kEnvelopingId = 1008,
    kC14NId = 1009,
    kC14NCommentsId = 1010,
    kExcC14NId = 1011,
    kExcC14NCommentsId = 1012,
    kAddKeyInfoId = 1013,
    kAskOutputId = 1014,
    kAutoOutputId = 1015,
    kPostfixId = 1016,
    kAddX509Id = 1017,
    kAddKeyNameId = 1018,
    kKeyNameId = 1019,
    kPasswordId = 1021,
    kKeyTypeId = 1028,
    kHashId = 1029,
    kUseCertificateId = 1030,
    kUseFileId = 1031,
    kPfxPathId = 1032,
    kBrowsePfxId = 1033,
    kWholeDocumentId = 1034,
    kByIdId = 1035,
    kAddIdId = 1036,
    kRemoveIdId = 1037,
    kIdListId = 1038,
    kAddTransformId = 1039,
    kRemoveTransformId = 1040,
    kTransformsLabelId = 1041,
    kTransformListId = 1042,
    kKindEditorId = 1043,
    kCreateAtId = 1044,
    kCreateAtTextId = 1045,
    kObjectIdId = 1046,
    kObjectIdTextId = 1047,
    kPrefixId = 1048,
    kPfxNoteId = 1049,
    kShowProvidersId = 1050,
  };

  // `questions` asks and answers the file dialogs; `chooseCertificate` runs
  // the certificate chooser, true after OK.
  LDSIGSignDlg(wxWindow* parent, LUserQuestions& questions,
               std::function<bool(LCertificateSelectDlg&)> chooseCertificate);

  // Set by the application before each showing.
  LDSIGSignDlgValues& Values() { return values_; }
  const LDSIGSignDlgValues& Values() const { return values_; }
  void SetSingleDocument(bool single) { values_.singleDocument = single; }
  // The parsed active document while it is signed (lent), else null.
  void SetDocument(const xercesc::DOMDocument* document) { document_ = document; }

  // The opening: the toolkit calls it as the dialog is shown.
  bool TransferDataToWindow() override;
  // Reads the controls into the values.
  void ReadControls();
  void UpdateControlStates();

  LSignListCtrl* IdList() const { return idList_; }
  LSignListCtrl* TransformList() const { return transformList_; }
  // The reference whose transforms the list shows; -1 for none.
  int CurrentReference() const { return currentReference_; }
  std::u16string IssuerText() const;
  std::u16string SubjectText() const;

private:
  void ShowValues();
  void FillTransformList();
  LDSIGSignTransformList* TransformsInForce();
  void SelectReferenceFromList();
  void LookUpReferenceId(int row, const std::u16string& id);
  void ShowCertificateNames();
  void OnSelectCertificate();
  void OnBrowsePfx();
  void OnShowProviders();
  void OnSign();
  void OnAddId();
  void OnRemoveId();
  void OnAddTransform();
  void OnRemoveTransform();
  int SingleSelectedRow(LSignListCtrl& list) const;

  LUserQuestions& dialogs_;
  std::function<bool(LCertificateSelectDlg&)> chooseCertificate_;
  LDSIGSignDlgValues values_;
  const xercesc::DOMDocument* document_ = nullptr;
  int currentReference_ = -1;

  wxRadioButton* useCertificate_ = nullptr;
  wxRadioButton* useFile_ = nullptr;
  wxButton* select_ = nullptr;
  wxStaticText* issuer_ = nullptr;
  wxStaticText* subject_ = nullptr;
  wxChoice* keyType_ = nullptr;
  wxChoice* hash_ = nullptr;
  wxTextCtrl* pfxPath_ = nullptr;
  wxButton* browsePfx_ = nullptr;
  wxStaticText* pfxNote_ = nullptr;
  wxTextCtrl* password_ = nullptr;
  wxRadioButton* wholeDocument_ = nullptr;
  wxRadioButton* byId_ = nullptr;
  LSignListCtrl* idList_ = nullptr;
  wxButton* addId_ = nullptr;
  wxButton* removeId_ = nullptr;
  LSignListCtrl* transformList_ = nullptr;
  wxButton* addTransform_ = nullptr;
  wxButton* removeTransform_ = nullptr;
  wxRadioButton* canonicalization_[4] = {};
  wxCheckBox* addKeyInfo_ = nullptr;
  wxCheckBox* addX509_ = nullptr;
  wxCheckBox* addKeyName_ = nullptr;
  wxTextCtrl* keyName_ = nullptr;
  wxRadioButton* enveloped_ = nullptr;
  wxRadioButton* enveloping_ = nullptr;
  wxCheckBox* createAt_ = nullptr;
  wxTextCtrl* createAtText_ = nullptr;
  wxCheckBox* objectId_ = nullptr;
  wxTextCtrl* objectIdText_ = nullptr;
  wxTextCtrl* prefix_ = nullptr;
  wxRadioButton* askOutput_ = nullptr;
  wxRadioButton* autoOutput_ = nullptr;
  wxTextCtrl* postfix_ = nullptr;
  wxButton* showProviders_ = nullptr;
  wxButton* sign_ = nullptr;
};
