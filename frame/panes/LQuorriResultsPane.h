#pragma once
// The docking pane "Results": the findings of the active document, of a file
// selected in the File Explorer or of the large-file window, filtered by kind
// with the count buttons of its toolbar, in a validation results window.
// Whoever has something to show (the filler) shares its frozen result set
// and fixes with the pane through ShowResults (the pane copies nothing), and
// hears of clicks through its LReportCtrlValidatorWndParentInterface.

#include <wx/aui/auibar.h>

#include <functional>
#include <memory>
#include <string>

#include "frame/LQuorriDockPane.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"
#include "frame/panes/ResultsPanePresenter.h"

class LValidateResults;
class LReportCtrlValidatorWndParentInterface;

class LQuorriResultsPane : public LQuorriDockPane {
public:
  static constexpr int kToolbarId = 59660;
  static constexpr int kValidatorWindowId = 218;

  // `darkLook` and `uiFont` are the application's look and user-interface
  // font (an unset font stands for the system's).
  LQuorriResultsPane(wxWindow* parent, int windowId, const std::u16string& caption, bool darkLook,
                     const wxFont& uiFont);
  ~LQuorriResultsPane() override;

  // The filler's whole hand-over: shares `results` and `fixes` (either may
  // be null; neither changes while shared), shows them with `displayLimit`
  // (negative: all) and makes `filler` the receiver of the rows' events.
  // Nothing to show at all clears the pane.
  void ShowResults(std::shared_ptr<const LValidateResults> results,
                   std::shared_ptr<const LValidateResults> fixes, int displayLimit,
                   LReportCtrlValidatorWndParentInterface* filler, bool focus = false);

  // Rebuilds the display from the source and fix sets.
  void RefreshResults(bool focus);
  // Empties the pane: shown sets, source and fix sets, counts.
  void ClearResults();
  // Replaces the fixes shown below the findings (shared; null: none).
  void ShowFixes(std::shared_ptr<const LValidateResults> fixes);
  void CopyResultsAsXML();
  void UpdateCountButtons();
  void UpdateFonts();

  // The pane's caption menu commands: copy, clear, or the filler's own.
  void OnPaneMenuCommand(int command);
  // Shows the pane's menu (copy and clear) at a point of the pane.
  void ShowPaneMenu(const wxPoint& where);

  LResultsPanePresenter& Presenter() { return presenter_; }
  LReportCtrlValidatorWnd& ValidatorWnd() { return *validatorWnd_; }
  wxAuiToolBar* ToolBar() const { return toolbar_; }
  LReportCtrlValidatorWndParentInterface* fillerInterface = nullptr;

  // Where the copied XML goes; the system clipboard unless a test says otherwise.
  void SetClipboardWriter(LClipboardWriter writer) { clipboard_ = std::move(writer); }

  // The DPI font scale of the pane: two thirds of the increase over 96 DPI,
  // counted up to 240 DPI, over 96.
  static int FontScaleNumerator(int dpi);

private:
  void OnSize(wxSizeEvent& event);
  void OnDpiChanged(wxDPIChangedEvent& event);
  void OnTool(wxCommandEvent& event);
  void OnUpdateTool(wxUpdateUIEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void Relayout();
  int WindowDpi() const;

  LResultsPanePresenter presenter_;
  LReportCtrlValidatorWnd* validatorWnd_ = nullptr;
  wxAuiToolBar* toolbar_ = nullptr;
  wxFont uiFont_;
  wxFont font_;
  int fontDpi_ = 0;
  LClipboardWriter clipboard_;
};
