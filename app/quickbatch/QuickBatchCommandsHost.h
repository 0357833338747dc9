#pragma once
// What the quick batch needs of the application: the main frame, the File
// Explorer's selection, the documents, the command map and the user's
// answers. The application implements it.

#include <memory>
#include <string>
#include <string_view>

class CMainFrame;
class LCommandMap;
class LQuorriDocument;
class LQuorriFileExplorerParentWnd;
class LUserQuestions;
class LValidateResults;
class QuorriQuickBatchDlg;
class WSFileStorageThreadSafeAccess;

class LQuickBatchCommandsHost {
public:
  virtual ~LQuickBatchCommandsHost() = default;

  // Null without a main frame.
  virtual CMainFrame* MainFrame() const = 0;
  virtual LCommandMap& Commands() = 0;
  // The folder of the program, where the console program is looked for first.
  virtual const std::u16string& ProgramFolder() const = 0;
  // The registry key under which the frame keeps its window layout.
  virtual std::u16string LayoutRegistryKey() const = 0;

  // The File Explorer's window (null without a main frame) and its records.
  virtual LQuorriFileExplorerParentWnd* FileExplorer() const = 0;
  virtual WSFileStorageThreadSafeAccess& ExplorerRecords() = 0;
  virtual LQuorriDocument* OpenDocument(std::u16string_view path,
                                        std::shared_ptr<const LValidateResults> results,
                                        int resultIndex, int formatHint) = 0;

  // The questions and the file dialogs.
  virtual LUserQuestions& Questions() = 0;
  // Runs the quick batch dialog; true after "Run batch".
  virtual bool RunQuickBatchDialog(QuorriQuickBatchDlg& dialog) = 0;
};
