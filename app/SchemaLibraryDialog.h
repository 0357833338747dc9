#pragma once
// "Open from JSON schema library...": the entries of the downloaded schema
// catalog in a list that a search text narrows (a name matches when it holds
// the text anywhere, without regard to case, "*" and "?" as wildcards); the
// chosen entries open as documents.

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "jsonschema/validator/sources/JSONSchemaCatalog.h"

// The indexes of the entries whose names match the search text, in order.
std::vector<std::size_t> FilterSchemaLibrary(const LJSONSchemaCatalogEntries& entries,
                                             std::u16string_view search);

class LSchemaLibraryList;
class QuorriAppApp;

// Command 33115: the dialog over the catalog's entries; each chosen schema
// opens as a document, with its sample instance when the box is ticked.
void OpenFromSchemaLibrary(QuorriAppApp& app);

class LQuorriOpenFromJSONSchemaLibDlg : public wxDialog {
public:
  static constexpr int kSearchId = 1127;
  static constexpr int kInstanceCheckId = 1089;
  static constexpr int kListId = 318;

  LQuorriOpenFromJSONSchemaLibDlg(wxWindow* parent, LJSONSchemaCatalogEntries entries,
                                  const wxFont& listFont);

  // The chosen entries, in list order.
  std::vector<LJSONSchemaSource> SelectedSources() const;
  bool CreateInstances() const { return instances_->GetValue(); }

  wxTextCtrl& SearchBox() const { return *search_; }
  wxCheckBox& InstanceCheck() const { return *instances_; }
  wxWindow& OpenButton() const { return *open_; }
  LSchemaLibraryList& List() const { return *list_; }
  // The entries shown, in order.
  std::vector<const LJSONSchemaSource*> ShownSources() const;

private:
  void Refill();
  void OnSelectionChanged();
  void OnCharHook(wxKeyEvent& event);

  LJSONSchemaCatalogEntries entries_;
  wxTextCtrl* search_ = nullptr;
  wxCheckBox* instances_ = nullptr;
  wxWindow* open_ = nullptr;
  LSchemaLibraryList* list_ = nullptr;
};

// The list: name in the left half, description in the right, alternating
// rows; click, Shift+click and Ctrl+click select, a double click opens.
class LSchemaLibraryList : public wxWindow {
public:
  LSchemaLibraryList(wxWindow* parent, wxWindowID id, const wxFont& font);

  void SetRows(std::vector<std::size_t> rows);
  const std::vector<std::size_t>& Rows() const { return rows_; }
  // Selected positions of the list (not entry indexes).
  const std::set<std::size_t>& Selection() const { return selection_; }
  void SelectOnly(std::size_t position);
  // Up (-1) or Down (+1) from the selection; nothing without one.
  void MoveSelection(int direction);
  int RowHeight() const { return rowHeight_; }
  void SetTexts(const LJSONSchemaCatalogEntries* entries) { entries_ = entries; }
  std::function<void()> onSelectionChanged;
  std::function<void()> onDoubleClick;

private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OnWheel(wxMouseEvent& event);
  bool RowAt(const wxPoint& point, std::size_t& position) const;
  void ScrollTo(std::size_t position);

  const LJSONSchemaCatalogEntries* entries_ = nullptr;
  std::vector<std::size_t> rows_;
  std::set<std::size_t> selection_;
  std::size_t anchor_ = 0;
  int scroll_ = 0;
  int rowHeight_ = 20;
  wxFont font_;
};
