// The application object's answers to the engines, panes and dialogs that
// hold it by an interface: the File Explorer's selection, new documents, and
// the "View file" button of the report dialog.

#include "app/QuorriAppApp.h"
#include "dialogs/controls/CReportCtrl.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "foundation/LValidateResults.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"

namespace {

// The selected rows of the results window's files list, in row order.
std::vector<int> SelectedFileRows(LReportCtrlValidatorWnd& window) {
  std::vector<int> rows;
  CReportCtrl* files = window.GetFilesReportCtrl();
  if (files == nullptr) return rows;
  for (int item = files->GetFirstSelectedItem(); item >= 0;
       item = files->GetNextSelectedItem(item))
    rows.push_back(item);
  return rows;
}

}  // namespace

std::u16string QuorriAppApp::GetExplorerSelectionFileName(int /*index*/) {
  return {};
}

std::u16string QuorriAppApp::GetExplorerSelectionFolder(int /*index*/) {
  return {};
}

std::u16string QuorriAppApp::GetExplorerSelectionPath(int /*index*/) {
  return {};
}

bool QuorriAppApp::GetExplorerSelectionPaths(std::vector<std::u16string>& /*paths*/) {
  return false;
}

std::u16string QuorriAppApp::NewDocumentReturningName(const std::u16string& text,
                                                      const std::u16string& name) {
  LQuorriDocument* document = NewDocumentWithText(name, text, kFormatUndetermined, kViewNone);
  return document != nullptr ? document->DisplayName() : std::u16string();
}

std::u16string QuorriAppApp::GetReportOpenButtonText(LReportCtrlValidatorWnd& /*window*/) {
  return u"View file";
}

LQuorriDocument* QuorriAppApp::OpenReportSelection(LReportCtrlValidatorWnd& window) {
  const std::vector<int> rows = SelectedFileRows(window);
  const LValidateResults* results = nullptr;
  if (rows.empty())
    results = window.GetCurrentResults();
  else if (rows.size() == 1)
    results = reinterpret_cast<const LValidateResults*>(
        window.GetFilesReportCtrl()->GetItemData(rows.front()));
  if (results == nullptr || results->path.empty()) return nullptr;
  return OpenDocument(results->path, results, -1, kFormatUndetermined);
}

void QuorriAppApp::CanOpenReportSelection(LReportCtrlValidatorWnd& window, bool& canOpen) {
  canOpen = window.GetCurrentResults() != nullptr &&
            (!window.IsFilesListShown() || SelectedFileRows(window).size() == 1);
}
