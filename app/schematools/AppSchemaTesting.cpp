// JSON Schema test collections in the windowed program: the Testing pane's
// requests, the runs of a collection and its coverage run.

#include "app/schematools/AppSchemaTesting.h"

#include <wx/utils.h>

#include <ctime>
#include <map>

#include "app/schematools/SchemaCoverageSummary.h"
#include "app/schematools/SchemaTestCollections.h"
#include "app/schematools/SchemaToolsHost.h"
#include "batch/LQuorriDB.h"
#include "dialogs/LCancelTaskDlg.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/FormatTime.h"
#include "foundation/PathUtils.h"
#include "foundation/TextFormat.h"
#include "frame/CMainFrame.h"
#include "frame/LUserQuestions.h"
#include "frame/PaneLayout.h"
#include "frame/UIRoutines.h"
#include "grid/schema/window/LQuorriJSONSchemaView.h"
#include "grid/window/LQuorriGridView.h"
#include "jsonschema/validator/sources/JSONSchemaPoolsContainer.h"

namespace {

// Progress of the coverage walk in the running dialog, every 4000 locations.
class LCoverageProgress : public LJSONSchemaTestingEnvironmentCallbacks {
public:
  LCoverageProgress(LCancelTaskDlg& dialog, LPumpingWork& work) : dialog_(dialog), work_(work) {}
  void OnEndpoint(const std::u16string& location) override {
    // The count rises before the test, so the first 3999 locations pass silently and the 4000th is
    // shown. Updating the dialog for each one would slow the walk.
    if (++count_ % 4000 != 0 || !dialog_.IsShown()) return;
    dialog_.SetMessage(
        FormatText(u"Running JSON Schema coverage test ...\nAdding endpoint: %s", location));
    // Pumping lets the dialog handle a click on its cancel button, and stop then hands the answer
    // to the run. Between two multiples of 4000 a cancel goes unnoticed here.
    work_.Pump();
    stop = dialog_.IsCancelled();
  }

private:
  LCancelTaskDlg& dialog_;
  LPumpingWork& work_;
  std::uint64_t count_ = 0;
};

// Gives date and time joined by a T, to the second and with no time zone suffix.
std::u16string NowText() {
  std::u16string text;
  return FormatTime(static_cast<std::int64_t>(std::time(nullptr)), text, u"%Y-%m-%dT%H:%M:%S");
}

}  // namespace

LQuorriSchemaTestingPane* LAppSchemaTesting::Pane() const {
  return host_.MainFrame() ? host_.MainFrame()->SchemaTestingPane() : nullptr;
}

void LAppSchemaTesting::ConnectFrame(CMainFrame& frame) {
  // Without a settings folder, testingFolder is not set here and no folder is created.
  if (!host_.SettingsFolder().empty()) {
    environment_.testingFolder =
        ResolveRelativePath(host_.SettingsFolder(), kSchemaTestingFolderName);
    CreateFolderPath(environment_.testingFolder);
  }
  LQuorriDB* database = host_.HistoryDatabase();
  // Collections are loaded before the pane is filled, since the pane is given
  // environment_.collections as it stands at that moment.
  if (database) environment_.LoadSchemaTestCollections(*database);
  if (LQuorriSchemaTestingPane* pane = frame.SchemaTestingPane()) {
    pane->SetServices(&environment_, database, host_.DocumentLoader(), this);
    pane->SetTestCollections(environment_.collections);
  }
  // This finds the pane through host_.MainFrame() and not through the frame argument, so the host
  // must already know the frame or the pool list stays unfilled.
  FillPoolList();
}

void LAppSchemaTesting::FillPoolList() {
  LQuorriSchemaTestingPane* pane = Pane();
  if (pane == nullptr) return;
  std::vector<std::pair<std::u16string, std::u16string>> pools;
  // The id and title pairs are taken at the time of the call; a later change to the pools needs
  // another call to show up.
  for (const LJSONSchemaPool& pool : host_.SchemaPools().pools)
    pools.emplace_back(pool.id, pool.title);
  pane->SetSchemaPools(pools);
}

void LAppSchemaTesting::OnCollectionAdded() {
  LQuorriDB* database = host_.HistoryDatabase();
  // The whole list is read back from the database instead of appending the new entry, so the pane
  // shows what was really stored.
  if (database) environment_.LoadSchemaTestCollections(*database);
  if (LQuorriSchemaTestingPane* pane = Pane()) {
    pane->SetTestCollections(environment_.collections);
    pane->ShowCollectionsTab();
  }
}

void LAppSchemaTesting::AddSchemaTestCollection(const LSchemaTestCollectionSettings& settings) {
  LSchemaTestCollectionRequest request;
  request.name = settings.name;
  request.schemaPath = settings.schemaPath;
  request.schemaPoolName = settings.schemaPool;
  request.testFolder = settings.testFolder;
  request.includePattern = settings.includePattern;
  request.includePatternIsRegex = settings.includePatternIsRegex;
  // An empty text means the collection was stored. Otherwise the text is the reason shown to the
  // user, and neither the list nor the pane is touched.
  const std::u16string refusal = InsertSchemaTestCollection(host_.HistoryDatabase(), request);
  if (!refusal.empty()) {
    host_.Questions().Ask(refusal, LQuestion::Ok, LMessageIcon::Warning);
    return;
  }
  OnCollectionAdded();
}

bool LAppSchemaTesting::AskTestingQuestion(const std::u16string& question) {
  // Any answer other than Yes counts as a refusal.
  return host_.Questions().Ask(question, LQuestion::YesNo, LMessageIcon::Question) == LAnswer::Yes;
}

bool LAppSchemaTesting::ChooseTestSchemaFile(std::u16string& path) {
  return host_.Questions().AskOpenPath(
      path, u"Select JSON schema",
      {{u"JSON Schema (*.json)", u"*.json"}, {u"All Files (*.*)", u"*.*"}});
}

bool LAppSchemaTesting::ChooseTestDataFolder(std::u16string& folder) {
  return host_.Questions().AskFolder(folder);
}

bool LAppSchemaTesting::RunSchemaTest(const LQuorriSchemaTestingEntry& collection) {
  LQuorriDB* database = host_.HistoryDatabase();
  wxBusyCursor busy;
  std::int32_t passed = 0;
  std::u16string error;
  // The result tells whether the run took place, not whether its tests passed: the number passed
  // comes back separately and is not used here. This is the plain run, with coverage off and no
  // progress callbacks.
  const bool ran = environment_.RunSchemaTestCollection(&collection, host_.DocumentLoader(),
                                                        &host_.SchemaPools(), database, passed,
                                                        false, nullptr, &error);
  if (!ran)
    host_.Questions().Ask(u"The test collection could not be run: " + error, LQuestion::Ok,
                          LMessageIcon::Warning);
  return ran;
}

bool LAppSchemaTesting::DeleteSchemaTestCollection(std::int64_t id) {
  LQuorriDB* database = host_.HistoryDatabase();
  // Ids below 1 are rejected before the database is asked.
  if (id < 1 || database == nullptr || !database->DeleteTestCollection(id)) return false;
  // Reloading keeps environment_.collections in step with the table. The pane is not refreshed
  // here; the caller learns of the deletion from the return value.
  environment_.LoadSchemaTestCollections(*database);
  return true;
}

void LAppSchemaTesting::OpenTestResults(const std::u16string& path, const std::u16string& pointer) {
  // Removes the leading # of a URI fragment, as GoToJSONPointer gets plain pointers: #/a/b becomes
  // /a/b and # alone becomes the empty pointer, the whole document.
  if (LQuorriDocument* document = host_.OpenDocument(path, nullptr, -1, kFormatJSON))
    document->GoToJSONPointer(pointer.starts_with(u'#') ? pointer.substr(1) : pointer);
}

void LAppSchemaTesting::RunSchemaCoverage(const LQuorriSchemaTestingEntry& collection) {
  CMainFrame* frame = host_.MainFrame();
  if (frame == nullptr) return;
  wxBusyCursor busy;
  // Made with new and ended with Destroy(), as wxWidgets expects of its windows. There is no
  // return between the two, so each path that creates the dialog also ends it.
  auto* dialog = new LCancelTaskDlg(frame);
  dialog->ClearCancelled();
  dialog->SetMessage(u"Running JSON Schema coverage test ...");
  dialog->Show();
  // No document can be closed and no command started under the run: only
  // the running dialog answers, up to the end of the command.
  LPumpingWork work(dialog);
  // Lets the dialog paint before the long run begins.
  work.Pump();
  LCoverageProgress progress(*dialog, work);
  std::int32_t passed = 0;
  std::u16string error;
  const bool ran = environment_.RunSchemaTestCollection(
      &collection, host_.DocumentLoader(), &host_.SchemaPools(), host_.HistoryDatabase(), passed,
      true, &progress, &error);
  // Read once more after the run, because a cancel may have come since the last 4000th location.
  bool terminating = dialog->IsCancelled();
  std::u16string summary;
  if (ran && !terminating) {
    summary = BuildCoverageSummaryText(
        collection, environment_, NowText(), [&](const std::u16string& resource) {
          // Called for each schema resource; returning false asks the builder to stop. The
          // terminating message is set the first time a cancel is seen and not overwritten
          // afterwards.
          if (dialog->IsCancelled()) {
            if (!terminating) dialog->SetMessage(u"Terminating JSON Schema coverage ...");
            terminating = true;
          } else {
            dialog->SetMessage(FormatText(u"Processing schema: %s", resource));
          }
          // A click handled by this pump is seen at the next call, since terminating was settled
          // above. For the last resource, the check after the final pump catches it.
          work.Pump();
          return !terminating;
        });
    if (!terminating) dialog->SetMessage(u"Generating summary document ...");
    work.Pump();
    terminating = terminating || dialog->IsCancelled();
  }
  dialog->Destroy();
  if (!ran) {
    host_.Questions().Ask(u"The coverage test could not be run: " + error, LQuestion::Ok,
                          LMessageIcon::Warning);
    return;
  }
  // A cancelled run leaves nothing behind in the editor: no summary document and no marks in the
  // schema views.
  if (terminating) return;
  LQuorriDocument* document = host_.NewDocumentWithText(CoverageResultsName(collection.name),
                                                        summary, kFormatJSON, kViewGrid);
  if (document != nullptr) {
    // The summary exists in memory and not in a file, so it is marked as changed.
    document->MarkModified();
    if (auto* grid = dynamic_cast<LQuorriGridView*>(document->GetActiveView())) {
      // Folds the long list of all locations and opens the list of those without coverage, which
      // is what the reader is after. A path not found in the grid is skipped.
      if (grid->SelectBoxByPath(u"/schema-locations-full-set/schema-resources"))
        grid->Model().Grid()->CollapseSelection();
      if (grid->SelectBoxByPath(u"/schema-locations-no-coverage/schema-resources"))
        grid->Model().Grid()->ExpandSelection();
    }
  }
  MarkCoverageInSchemaViews();
}

void LAppSchemaTesting::MarkCoverageInSchemaViews() {
  LQuorriEditorParentWnd* editor = host_.EditorWindow();
  if (editor == nullptr) return;
  if (!editor->IsSplit()) editor->ToggleSplit();
  // Keyed by resolved path and filled with null for files that fail to open, so that a missing
  // schema is tried once and not again for each visit to it.
  std::map<std::u16string, LQuorriDocument*> touched;
  std::size_t marked = 0;
  for (const LSchemaCoverageRecord& record : environment_.coverageRecords) {
    for (const auto& [instancePointer, visit] : record.instanceSchemaMap) {
      std::u16string path = visit.context.schemaPath;
      if (path.empty()) continue;
      std::u16string folder;
      SplitPathFileAndFolder(record.path, folder);
      // Relative schema paths count from the folder of the tested file: /tests/a.json with
      // ../s.json leads to /s.json.
      if (!folder.empty()) path = ResolveRelativePath(folder, path);
      LQuorriDocument* document = nullptr;
      if (auto known = touched.find(path); known != touched.end()) {
        document = known->second;
      } else {
        document = editor->FindDocumentByPath(path);
        if (document == nullptr) document = host_.OpenDocument(path, nullptr, -1, kFormatJSON);
        touched.emplace(path, document);
        if (document == nullptr) continue;
        if (auto* view = dynamic_cast<LQuorriJSONSchemaView*>(&document->View(kViewJSONSchema)))
          view->Model().BeginProfileMarks(1);
        document->SwitchView(kViewJSONSchema, false, nullptr, kFormatUndetermined);
        editor->MoveDocumentToRightPane(document);
      }
      // Also skips a cached null and a document that did not end up in the schema view.
      if (document == nullptr || document->ViewKind() != kViewJSONSchema) continue;
      auto* view = dynamic_cast<LQuorriJSONSchemaView*>(&document->View(kViewJSONSchema));
      if (view == nullptr) continue;
      view->Model().MarkSchemaLocation(SchemaViewPointer(visit.context.schemaPointer), 0);
      // The counter runs over all documents together, so each 1000th mark redraws the diagram it
      // happens to fall in. This shows progress without a redraw per mark.
      if (++marked % 1000 == 0 && view->Diagram()) view->Diagram()->Redraw();
    }
  }
  // Grids are refreshed once per document after all marks are set.
  for (const auto& [path, document] : touched) {
    if (document == nullptr || document->ViewKind() != kViewJSONSchema) continue;
    if (auto* view = dynamic_cast<LQuorriJSONSchemaView*>(&document->View(kViewJSONSchema)))
      view->Model().RefreshGrid();
  }
}
