#pragma once
// The Testing pane's side in the application: the testing environment with
// its folder and collections, and what the pane asks for (adding, running,
// coverage runs, removing, questions, file and folder choosers). The
// application owns one; it reaches the application only through
// LSchemaToolsHost.

#include <cstdint>
#include <string>

#include "batch/LJSONSchemaTestingEnvironment.h"
#include "frame/panes/LQuorriSchemaTestingPane.h"

class CMainFrame;
class LSchemaToolsHost;

class LAppSchemaTesting : public LQuorriSchemaTestingPaneEvents {
public:
  explicit LAppSchemaTesting(LSchemaToolsHost& host) : host_(host) {}

  LJSONSchemaTestingEnvironment& Environment() { return environment_; }
  // Start-up: the testing folder below the settings folder, the collections
  // from the history database, and the pane filled from them.
  void ConnectFrame(CMainFrame& frame);
  // The pane's list of schema pools from the application's pools.
  void FillPoolList();

  // LQuorriSchemaTestingPaneEvents
  void AddSchemaTestCollection(const LSchemaTestCollectionSettings& settings) override;
  bool AskTestingQuestion(const std::u16string& question) override;
  bool ChooseTestSchemaFile(std::u16string& path) override;
  bool ChooseTestDataFolder(std::u16string& folder) override;
  bool RunSchemaTest(const LQuorriSchemaTestingEntry& collection) override;
  void RunSchemaCoverage(const LQuorriSchemaTestingEntry& collection) override;
  bool DeleteSchemaTestCollection(std::int64_t id) override;
  void OpenTestResults(const std::u16string& path, const std::u16string& pointer) override;

private:
  LQuorriSchemaTestingPane* Pane() const;
  // The collections again from the database, into the pane, whose
  // collections tab comes to the front.
  void OnCollectionAdded();
  void MarkCoverageInSchemaViews();

  LSchemaToolsHost& host_;
  LJSONSchemaTestingEnvironment environment_;
};
