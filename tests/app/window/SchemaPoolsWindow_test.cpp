// The schema pools in the real program: read by a worker, which takes an open
// pools file's unsaved text from the editor, re-associate the documents that
// use a pool, and a worker waiting for the editor's text is released when it
// is cancelled, as at shut-down.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "AppWindowTests.h"
#include "app/AppDocumentLoader.h"
#include "app/AppValidationServices.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

constexpr char kTwoPools[] = R"([
  {"id": "id-one", "title": "One", "entries": ["one.schema.json"]},
  {"id": "id-two", "title": "Two", "entries": ["two.schema.json"]}
])";
constexpr char kThreePools[] = R"([
  {"id": "id-one", "title": "One", "entries": ["one.schema.json"]},
  {"id": "id-two", "title": "Two", "entries": ["two.schema.json"]},
  {"id": "id-three", "title": "Three", "entries": ["one.schema.json"]}
])";

class SchemaPoolsWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    ASSERT_NE(app_->MainFrame(), nullptr);
    CloseEveryDocument();
    testsupport::WriteWholeFile(folder_.path() / "one.schema.json", R"({"type": "object"})");
    testsupport::WriteWholeFile(folder_.path() / "two.schema.json", R"({"type": "array"})");
    testsupport::WriteWholeFile(folder_.path() / "pools.json", kTwoPools);
    savedPath_ = app_->Options().JSONSchemaPoolsConfigPath;
    app_->Options().JSONSchemaPoolsConfigPath = Utf8ToUtf16(PathOf("pools.json"));
  }
  void TearDown() override {
    if (!app_) return;
    app_->Options().JSONSchemaPoolsConfigPath = savedPath_;
    if (app_->MainFrame()) CloseEveryDocument();
  }
  void CloseEveryDocument() {
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }
  std::vector<std::u16string> PoolIds() {
    std::vector<std::u16string> ids;
    for (const LJSONSchemaPool& pool : app_->Validation().SchemaPools().pools)
      ids.push_back(pool.id);
    return ids;
  }
  // Reloads the pools as "Reload" does and waits for them to arrive.
  bool ReloadPools(std::size_t expected) {
    if (!app_->ExecuteCommand(kCmdReloadSchemaPools)) return false;
    return PumpUntil([&] { return PoolIds().size() == expected; }, 20);
  }

  QuorriAppApp* app_ = nullptr;
  std::u16string savedPath_;
  testsupport::TempFolder folder_{"schema-pools-window"};
};

TEST_F(SchemaPoolsWindow, PoolsArriveFromTheWorkerAndPoolDocumentsFollowThem) {
  ASSERT_TRUE(ReloadPools(2));
  EXPECT_EQ(PoolIds(), (std::vector<std::u16string>{u"id-one", u"id-two"}));

  // A document that takes its schema from pool "Two", one with its own schema file.
  testsupport::WriteWholeFile(folder_.path() / "data.json", "[1]\n");
  testsupport::WriteWholeFile(folder_.path() / "other.json", "{}\n");
  LQuorriDocument* pooled =
      app_->OpenDocument(Utf8ToUtf16(PathOf("data.json")), nullptr, -1, kFormatUndetermined);
  LQuorriDocument* own =
      app_->OpenDocument(Utf8ToUtf16(PathOf("other.json")), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(pooled, nullptr);
  ASSERT_NE(own, nullptr);
  LDocumentAssociations byPool;
  byPool.schemaPoolName = u"Two";
  pooled->SetAssociations(byPool);
  pooled->UpdateSchemaAssociation();
  ASSERT_EQ(pooled->schemaSource.kind, kSchemaSourcePool);
  EXPECT_EQ(pooled->schemaSource.pool.id, u"id-two");
  LDocumentAssociations byFile;
  byFile.jsonSchemaPath = u"one.schema.json";
  own->SetAssociations(byFile);
  own->UpdateSchemaAssociation();
  const LJSONSchemaSource ownBefore = own->schemaSource;

  // The pools file open in the editor, changed but not saved: the worker reads
  // the editor's text, with pool "Two" now naming the other schema.
  LQuorriDocument* poolsFile =
      app_->OpenDocument(Utf8ToUtf16(PathOf("pools.json")), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(poolsFile, nullptr);
  std::string edited = kThreePools;
  edited.replace(edited.find("two.schema.json"), 15, "one.schema.json");
  static_cast<LQuorriTextView&>(poolsFile->TextView()).Control()->SetText(edited);
  Pump();
  ASSERT_TRUE(ReloadPools(3));
  EXPECT_EQ(PoolIds(), (std::vector<std::u16string>{u"id-one", u"id-two", u"id-three"}));
  ASSERT_EQ(pooled->schemaSource.kind, kSchemaSourcePool);
  ASSERT_EQ(pooled->schemaSource.pool.entries.size(), 1u);
  EXPECT_NE(pooled->schemaSource.pool.entries.front().path.find(u"one.schema.json"),
            std::u16string::npos);
  EXPECT_EQ(own->schemaSource.kind, ownBefore.kind);
  EXPECT_EQ(own->schemaSource.location, ownBefore.location);
}

TEST_F(SchemaPoolsWindow, AWorkerWaitingForTheEditorIsReleasedByItsCancelFlag) {
  // The user-interface thread does not answer while it waits for the worker,
  // as when shut-down joins it: the cancel flag alone must free the worker.
  std::atomic<bool> stop{false};
  std::atomic<bool> asked{false};
  bool loaded = true;
  std::thread worker([&] {
    LAppDocumentLoader loader(app_->MainFrame()->MessageTarget(), &stop);
    std::u16string text, error;
    asked = true;
    loaded = loader.LoadDocument(Utf8ToUtf16(PathOf("pools.json")), text, error, kOpenDocumentsOnly,
                                 kNoSizeLimit);
  });
  while (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto before = std::chrono::steady_clock::now();
  stop = true;
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_FALSE(loaded);
  Pump();  // the request still reaches the frame, which answers nobody
}

}  // namespace
