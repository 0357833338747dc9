// The application object's answers to the engines, panes and dialogs that
// hold it by an interface: the File Explorer's selection, new documents, and
// the "View file" button of the report dialog.

#include "app/QuorriAppApp.h"
#include "dialogs/controls/CReportCtrl.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "foundation/LValidateResults.h"
#include "foundation/PathUtils.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"

namespace {

// The selected rows of the results window's files list, in row order.
std::vector<int> SelectedFileRows(LReportCtrlValidatorWnd& window) {
  // Empty both when nothing is selected and when the window has no files list, so a caller that
  // gets a row back may use the list without a null check.
  std::vector<int> rows;
  CReportCtrl* files = window.GetFilesReportCtrl();
  if (files == nullptr) return rows;
  // The list ends the walk with a negative item number.
  for (int item = files->GetFirstSelectedItem(); item >= 0; item = files->GetNextSelectedItem(item))
    rows.push_back(item);
  return rows;
}

}  // namespace

std::u16string QuorriAppApp::GetExplorerSelectionFileName(int index) {
  std::u16string folder;
  return SplitPathFileAndFolder(GetExplorerSelectionPath(index), folder);
}

// Returns the folder with forward slashes: C:\data\a.json gives C:/data. A path without a slash
// comes back whole, and an empty selection gives an empty string.
std::u16string QuorriAppApp::GetExplorerSelectionFolder(int index) {
  std::u16string path = GetExplorerSelectionPath(index);
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(0, slash);
}

// A negative index means the first selected path. An index past the end gives an empty string;
// with two paths selected, 0 and 1 are valid and 2 is not.
std::u16string QuorriAppApp::GetExplorerSelectionPath(int index) {
  const std::vector<std::u16string> paths = ExplorerSelectedPaths(false);
  if (paths.empty()) return {};
  if (index < 0) return paths.front();
  return static_cast<std::size_t>(index) < paths.size() ? paths[index] : std::u16string();
}

// `paths` is replaced only when something is selected; on false it keeps its old contents.
bool QuorriAppApp::GetExplorerSelectionPaths(std::vector<std::u16string>& paths) {
  std::vector<std::u16string> selected = ExplorerSelectedPaths(false);
  if (selected.empty()) return false;
  paths = std::move(selected);
  return true;
}

// Returns the name the document really shows, which the caller can't take to be `name`; empty when
// no document was made.
std::u16string QuorriAppApp::NewDocumentReturningName(const std::u16string& text,
                                                      const std::u16string& name) {
  LQuorriDocument* document = NewDocumentWithText(name, text, kFormatUndetermined, kViewNone);
  return document != nullptr ? document->DisplayName() : std::u16string();
}

std::u16string QuorriAppApp::GetReportOpenButtonText(LReportCtrlValidatorWnd& /*window*/) {
  return u"View file";
}

// Picks the results set to open: without a selected row the window's current one, with a single
// row the one behind that row. Several selected rows leave `results` null, so nothing is opened.
LQuorriDocument* QuorriAppApp::OpenReportSelection(LReportCtrlValidatorWnd& window) {
  const std::vector<int> rows = SelectedFileRows(window);
  const LValidateResults* results = nullptr;
  if (rows.empty())
    results = window.GetCurrentResults();
  else if (rows.size() == 1)
    results = reinterpret_cast<const LValidateResults*>(
        window.GetFilesReportCtrl()->GetItemData(rows.front()));
  // Results without a path belong to no file that could be opened. For a set that no shared_ptr
  // owns, lock() below gives null instead of failing.
  if (results == nullptr || results->path.empty()) return nullptr;
  // The report shares its frozen sets: so does the document.
  return OpenDocument(results->path, results->weak_from_this().lock(), -1, kFormatUndetermined);
}

// While the files list is shown it takes exactly one selected row, as OpenReportSelection could
// not choose between two; while it is hidden the current results are enough.
void QuorriAppApp::CanOpenReportSelection(LReportCtrlValidatorWnd& window, bool& canOpen) {
  canOpen = window.GetCurrentResults() != nullptr &&
            (!window.IsFilesListShown() || SelectedFileRows(window).size() == 1);
}
