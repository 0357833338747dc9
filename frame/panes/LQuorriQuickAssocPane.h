#pragma once
// The docking pane "Quick Associations": the stylesheet, the JSON root schema
// or schema pool, and the "is a JSON Schema" mark of the active document. The
// pane holds no document: the application shows a document's record with
// SetAssociation and hears of every change the user makes through
// LQuorriQuickAssocPaneEvents, then reads the fields back with
// GetAssociation. Its buttons raise commands (choose, open, pools) that the
// command target handles like menu commands.

#include <string>
#include <vector>

#include "foundation/DocumentRecords.h"
#include "frame/LQuorriDockPane.h"

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxScrolledWindow;
class wxStaticText;
class wxTextCtrl;
struct LSharedFonts;

// What the application does when the user changes an association in the pane.
class LQuorriQuickAssocPaneEvents {
public:
  virtual ~LQuorriQuickAssocPaneEvents() = default;
  virtual void OnQuickAssocChanged() = 0;
};

class LQuorriQuickAssocPane : public LQuorriDockPane {
public:
  static constexpr int kStylesheetEditId = 270;
  static constexpr int kRootSchemaEditId = 274;
  static constexpr int kPoolComboId = 343;

  // `darkLook` picks the colouring of the image buttons.
  LQuorriQuickAssocPane(wxWindow* parent, int windowId, const std::u16string& caption,
                        const LSharedFonts& fonts, bool darkLook);

  // Lent by the main frame; may be null (then changes are not reported).
  void SetEvents(LQuorriQuickAssocPaneEvents* events) { events_ = events; }
  // Where the buttons' commands and their state queries go (the main frame).
  void SetCommandTarget(wxEvtHandler* target) { commandTarget_ = target; }

  // Shows `associations`; without `notify` the change raises no event.
  void SetAssociation(const LDocumentAssociations& associations, bool notify);
  // Fills `associations` from the fields; the Schematron path, and the pool
  // name while no pool is selected, keep what they held.
  void GetAssociation(LDocumentAssociations& associations) const;
  // Whether the pane allows the command now: opening a file needs its path,
  // choosing a root schema needs no pool selected.
  bool UpdateCommandUI(int command) const;
  // True for the pane's buttons and check box, whose states follow the commands.
  bool IsCommandControl(const wxObject* object) const;

  // Refills the pool list: one row per pool name, in order; nothing selected.
  void SetPools(const std::vector<std::u16string>& poolNames);
  const std::vector<std::u16string>& PoolNames() const { return poolNames_; }
  // The name of the selected pool; empty when none is.
  std::u16string SelectedPoolName() const;

  // Ticks or clears the check box as a click does and reports the change.
  void ToggleDocumentIsJSONSchema();
  // Reports the edit boxes' paths when they differ from the last ones shown
  // or reported; what Enter, the focus leaving a box and the buttons do.
  void CommitEdits();

  wxTextCtrl* StylesheetEdit() const { return stylesheetEdit_; }
  wxTextCtrl* RootSchemaEdit() const { return rootSchemaEdit_; }
  wxComboBox* PoolCombo() const { return poolCombo_; }
  wxCheckBox* IsJSONSchemaBox() const { return isSchemaBox_; }
  // The button of a command (271, 275, 277, 279, 344, 345, 346), or null.
  wxWindow* CommandButton(int command) const;

private:
  void CreateControls(const LSharedFonts& fonts, bool darkLook);
  void Relayout();
  void ApplyPoolState();
  void RaiseChanged();
  bool PoolSelected() const;
  void OnEditCommitted(wxCommandEvent& event);
  void OnCheckBox(wxCommandEvent& event);
  void OnPoolSelected(wxCommandEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);

  LQuorriQuickAssocPaneEvents* events_ = nullptr;
  // The controls' parent: it scrolls when the pane is lower than they need.
  wxScrolledWindow* content_ = nullptr;
  std::vector<wxStaticText*> labels_;
  wxEvtHandler* commandTarget_ = nullptr;
  std::vector<std::u16string> poolNames_;  // parallel to the combo box's rows
  // The paths last shown or reported; a box holding another one is uncommitted.
  std::u16string committedStylesheet_;
  std::u16string committedRootSchema_;
  wxTextCtrl* stylesheetEdit_ = nullptr;
  wxTextCtrl* rootSchemaEdit_ = nullptr;
  wxComboBox* poolCombo_ = nullptr;
  wxCheckBox* isSchemaBox_ = nullptr;
  wxButton* selectStylesheet_ = nullptr;
  wxBitmapButton* openStylesheet_ = nullptr;
  wxButton* selectSchema_ = nullptr;
  wxBitmapButton* openSchema_ = nullptr;
  wxBitmapButton* removePool_ = nullptr;
  wxButton* openConfig_ = nullptr;
  wxButton* reloadPools_ = nullptr;
};
