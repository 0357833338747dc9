// Opening files beyond the "Open" dialog: the recent-file list of the File
// menu (the toolkit's file history, kept in the settings store) and the two
// "Open in Large File Viewer" commands.

#include <wx/filehistory.h>
#include <wx/menu.h>

#include "app/LAppDocumentHost.h"
#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "app/RecentFileList.h"
#include "commands/CommandIds.h"
#include "dialogs/controls/WxText.h"
#include "editor/document/LQuorriDocument.h"
#include "frame/CMainFrame.h"
#include "platform/UserRegistry.h"

namespace {

std::u16string RecentFileListKey() {
  return QuorriAppApp::GetCompanyRegistryKey() + u"\\" + kRecentFileListKeyName;
}

}  // namespace

wxFileHistory& QuorriAppApp::FileHistory() {
  if (!fileHistory_) {
    fileHistory_ =
        std::make_unique<wxFileHistory>(kRecentFileCount, ToToolkitId(kCmdFirstRecentFile));
    platform::UserRegistry& registry = platform::UserRegistry::ForCurrentUser();
    if (auto key = platform::RegistryKey::Open(registry, RecentFileListKey())) {
      const std::vector<std::u16string> files = LoadRecentFiles(*key);
      // The history puts each added file first: the oldest goes in first.
      for (auto it = files.rbegin(); it != files.rend(); ++it)
        fileHistory_->AddFileToHistory(ToWx(*it));
    }
  }
  return *fileHistory_;
}

std::vector<std::u16string> QuorriAppApp::RecentFiles() {
  std::vector<std::u16string> files;
  wxFileHistory& history = FileHistory();
  for (std::size_t i = 0; i < history.GetCount(); ++i)
    files.push_back(FromWx(history.GetHistoryFile(i)));
  return files;
}

void QuorriAppApp::StoreRecentFiles() {
  platform::UserRegistry& registry = platform::UserRegistry::ForCurrentUser();
  // A store that cannot be written loses the list, never the document.
  if (auto key = platform::RegistryKey::Create(registry, RecentFileListKey()))
    SaveRecentFiles(*key, RecentFiles());
}

void QuorriAppApp::AddRecentFile(std::u16string_view path) {
  const std::u16string entry = RecentFileEntry(path);
  if (entry.empty()) return;
  FileHistory().AddFileToHistory(ToWx(entry));
  StoreRecentFiles();
}

void QuorriAppApp::AttachRecentFileMenu(CMainFrame& frame) {
  if (wxMenu* menu = frame.RecentFilesMenu()) {
    FileHistory().UseMenu(menu);
    FileHistory().AddFilesToMenu(menu);
  }
}

void QuorriAppApp::OpenRecentFile(std::size_t index) {
  wxFileHistory& history = FileHistory();
  if (index >= history.GetCount()) return;
  const std::u16string path = FromWx(history.GetHistoryFile(index));
  if (OpenDocument(path, nullptr, -1, kFormatUndetermined) != nullptr) return;
  // The file is gone or unreadable (the editor said so): it leaves the list.
  for (std::size_t i = 0; i < history.GetCount(); ++i) {
    if (FromWx(history.GetHistoryFile(i)) == path) {
      history.RemoveFileFromHistory(i);
      break;
    }
  }
  StoreRecentFiles();
}

void QuorriAppApp::AddOpenCommands() {
  for (int id = kCmdFirstRecentFile; id <= kCmdLastRecentFile; ++id)
    commands_.Add(
        id, [this, id] { OpenRecentFile(static_cast<std::size_t>(id - kCmdFirstRecentFile)); });
  commands_.Add(kCmdOpenInLargeFileViewer, [this] {
    std::u16string path;
    if (documentHost_->Dialogs().AskOpenPath(path, u"Open file in Large File Viewer",
                                             {{u"All files (*.*)", u"*.*"}}))
      OpenDocument(path, nullptr, -1, kFormatUndetermined);
  });
  commands_.Add(
      kCmdOpenSelectedInLargeFileViewer,
      [this] {
        if (!ExplorerHasFocus()) return;
        const std::vector<std::u16string> paths = ExplorerSelectedPaths(true);
        if (!paths.empty()) OpenFileRecord(paths.front());
      },
      [](LCommandState& state) { state.Enabled = false; });
}
