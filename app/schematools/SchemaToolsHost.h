#pragma once
// What JSON Schema testing and debugging need of the application: the main
// frame and the editor's documents, the command map, the settings folder,
// the history database, the schema pools, the document loader, the Results
// and Elements panes and the user's answers. The application implements it.

#include <memory>
#include <string>
#include <string_view>

class CMainFrame;
class LCommandMap;
class LDocumentLoader;
class LJSONSchemaPoolsContainer;
class LQuorriDB;
class LQuorriDocument;
class LQuorriEditorParentWnd;
class LUserQuestions;
class LValidateResults;

class LSchemaToolsHost {
public:
  virtual ~LSchemaToolsHost() = default;

  // Null without a main frame.
  virtual CMainFrame* MainFrame() const = 0;
  virtual LCommandMap& Commands() = 0;
  // The per-user settings folder; empty when there is none.
  virtual const std::u16string& SettingsFolder() const = 0;
  // The history database of the test collections and runs; null when it
  // cannot be opened.
  virtual LQuorriDB* HistoryDatabase() = 0;
  virtual LJSONSchemaPoolsContainer& SchemaPools() = 0;
  // Open documents first, else files; null before start-up.
  virtual LDocumentLoader* DocumentLoader() const = 0;

  // The editor window; null without a main frame.
  virtual LQuorriEditorParentWnd* EditorWindow() const = 0;
  // The active document while the "Editor" tab shows; null otherwise.
  virtual LQuorriDocument* ActiveEditorDocument() const = 0;
  virtual LQuorriDocument* OpenDocument(std::u16string_view path,
                                        std::shared_ptr<const LValidateResults> results,
                                        int resultIndex, int formatHint) = 0;
  // A new document named `name` showing `text`, active in front; null
  // without an editor window.
  virtual LQuorriDocument* NewDocumentWithText(std::u16string_view name, const std::u16string& text,
                                               int format, int viewKind) = 0;
  // The active document's findings in the Results pane.
  virtual void UpdateResultsPane(bool goToFirst) = 0;
  // Elements updates off while a handler moves between documents, on again
  // afterwards.
  virtual void SetElementsUpdates(bool on) = 0;

  // The questions and the file dialogs.
  virtual LUserQuestions& Questions() = 0;
};
