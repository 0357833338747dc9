#pragma once
// The validation results window: a files list (one row per result set, shown
// only when there is more than one set or full paths are asked for) above the
// results list with the findings of the selected set, each with its
// description drawn as markup in the row's preview area. It shows result sets
// its owner keeps alive and reports clicks to the owner through
// LReportCtrlValidatorWndParentInterface. The Results pane, the Reports window
// and the report dialog are built on it.

#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/window.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/controls/CReportCtrl.h"
#include "foundation/LValidateResult.h"
#include "frame/panes/LReportCtrlValidatorOutput.h"

class LReportCtrlValidatorWndParentInterface;
class LValidateResults;

class LReportCtrlValidatorWnd : public wxWindow {
public:
  static constexpr int kResultsListId = 16001;
  static constexpr int kFilesListId = 16002;

  // `resizeMode` 1: the files list takes two fifths of the height on every
  // resize; 0: it keeps its height.
  LReportCtrlValidatorWnd(LReportCtrlValidatorWndParentInterface* parentInterface, int resizeMode);
  ~LReportCtrlValidatorWnd() override;

  bool Create(wxWindow* parent, int id, const wxRect& rect);

  // The owner's list (not owned; may be null); with exactly one set that set
  // becomes the current one.
  void SetResultsList(std::vector<const LValidateResults*>* list);
  void SetParentInterface(LReportCtrlValidatorWndParentInterface* parentInterface) {
    parent_ = parentInterface;
  }

  // Refills both lists from the result-set list.
  void UpdateFilesList(bool fullPaths, bool focus);
  void AddResultsRow(const LValidateResults* results, bool fullPaths);
  // Empties both lists and forgets the current set and the hovered row.
  void ClearAll();
  // The current set when the files list is hidden, else the sets of the
  // selected file rows.
  void GetSelectedResults(std::vector<const LValidateResults*>& out);
  bool HasSelectedResultRow();
  bool HasResultRows();
  // Takes the colours from the system again.
  void ApplySystemColors();
  void AdjustColumnWidths();

  // The finding of a results-list row, or an empty handle for the summary
  // and output rows and for unknown items.
  LValidateResultRef FindingOfRow(int item);

  const LValidateResults* GetCurrentResults() const { return current_; }
  CReportCtrl* GetFilesReportCtrl() const { return files_; }
  CReportCtrl* GetResultsReportCtrl() const { return results_; }
  LReportCtrlValidatorOutput& GetReportOutput() { return *output_; }
  bool IsFilesListShown() const { return filesShown_; }

  // The colours of the action buttons and the window (system colours at
  // construction; the owning pane may replace them).
  struct LColours {
    wxColour window, highlight, face, buttonText, highlightText, hoverText, face2, buttonFace,
        light, buttonBorder, hoverButtonFace, hoverButtonBorder;
  };
  LColours& Colours() { return colours_; }

  // The font of the action buttons of every results window.
  static const wxFont& ResultsFont();
  static void SetResultsFont(const wxFont& font);

private:
  void OnSize(wxSizeEvent& event);
  void OnResultsNotify(LReportNotifyEvent& event);
  void OnFilesNotify(LReportNotifyEvent& event);
  void PaintPreview(structNOTIFYPREVIEW& preview);
  bool DrawActionCell(structNOTIFYDRAWCELL& cell);
  void ShowCurrentFindings();
  void PlaceLists();
  int FileIconIndex(const std::u16string& path);
  void TakeSystemColours();
  std::intptr_t Answer(bool notHandled) const { return notHandled ? 0 : 1; }

  std::u16string textColour_ = u"#0A0A0A";
  CReportCtrl* results_ = nullptr;
  std::unique_ptr<LReportCtrlValidatorOutput> output_;
  wxImageList fileIcons_;
  wxImageList severityIcons_;
  std::map<std::u16string, int> iconByExtension_;
  CReportCtrl* files_ = nullptr;
  int resizeMode_;
  bool filesShown_ = false;
  structTREENODE* filesRoot_ = nullptr;
  std::vector<const LValidateResults*>* list_ = nullptr;
  const LValidateResults* current_ = nullptr;
  LReportCtrlValidatorWndParentInterface* parent_;
  int hoverItem_ = -1;
  int hoverColumn_ = -1;
  LColours colours_;
};
