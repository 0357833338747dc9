// The application object's services to panes and dialogs, in the real
// program: a new document by name, and the report dialog's "View file" over
// a results window with one and with several result sets.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/LValidateResults.h"
#include "foundation/StringConvert.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"
#include "frame/panes/LReportCtrlValidatorWndParentInterface.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

// The results window is constructed with an owner to notify. These empty answers let the tests
// call the application's services directly, without the window's own events starting anything.
class LQuietOwner : public LReportCtrlValidatorWndParentInterface {
public:
  void OnFilesSelectionChanged() override {}
  void GoToSelectedResult(LReportCtrlValidatorWnd&, bool&, const structNOTIFYITEM&) override {}
  void GoToResultByIndex(LReportCtrlValidatorWnd&, int, long, bool&) override {}
  void ApplyValidationFix(int, int, const LValidateResult*, bool&) override {}
  void OpenResultLocation(LReportCtrlValidatorWnd&, int) override {}
  void OnResultsCleared() override {}
  void OnResultsCommand(int) override {}
};

// The tests work on the running application, so documents are closed both before and after each
// one. ShowResults builds a separate report frame around a results window, and the application's
// services are then asked about that window.
class AppServicesWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    // When this fails, GoogleTest skips the test body but still calls TearDown, which is why the
    // pointers are tested there.
    ASSERT_NE(app_->MainFrame(), nullptr);
    app_->CloseAllDocuments();
    testsupport::WriteWholeFile(folder_.path() / "a.json", "{\"a\": 1}\n");
    testsupport::WriteWholeFile(folder_.path() / "b.json", "{\"b\": 2}\n");
  }
  void TearDown() override {
    if (window_) window_->ClearAll();
    // Destroy on a wxFrame queues the deletion instead of doing it at once. The Pump at the end
    // comes while owner_ and list_, to which the results window has pointers, still exist.
    if (frame_) frame_->Destroy();
    if (app_ && app_->MainFrame()) app_->CloseAllDocuments();
    Pump();
  }
  std::u16string PathOf(const std::string& name) const {
    return Utf8ToUtf16((folder_.path() / name).string());
  }
  // A frozen set, shared as the report dialog shares its sets.
  std::shared_ptr<const LValidateResults> Set(const std::string& name) {
    auto set = std::make_shared<LValidateResults>();
    // The path names a file that SetUp has written, so the services can really open it.
    set->path = PathOf(name);
    set->done = true;
    auto finding = std::make_unique<LValidateResult>();
    finding->kind = kValidateResultError;
    finding->line = 1;
    finding->SetDescription(u"error in " + Utf8ToUtf16(name));
    set->AddFinding(std::move(finding));
    return set;
  }
  // A results window of its own, as the report dialog holds one.
  void ShowResults(std::vector<const LValidateResults*> list, bool fullPaths) {
    // The window gets the address of this list, so it has to be a member and not a local. The list
    // does not own the sets: the test must hold the shared pointers from Set while it uses the
    // window.
    list_ = std::move(list);
    frame_ = new wxFrame(nullptr, wxID_ANY, "report", wxDefaultPosition, wxSize(700, 400));
    window_ = new LReportCtrlValidatorWnd(&owner_, 1);
    window_->SetResultsList(&list_);
    ASSERT_TRUE(window_->Create(frame_, wxID_ANY, wxRect(0, 0, 680, 360)));
    frame_->Show();
    // The rows can be filled only now, after the list has been handed over and the controls have
    // been created.
    window_->UpdateFilesList(fullPaths, false);
    Pump();
  }
  void SelectFileRows(int first, int last) {
    window_->GetFilesReportCtrl()->SelectRows(first, last, true, false, false, true);
    Pump();
  }
  bool CanOpen() {
    bool canOpen = false;
    app_->CanOpenReportSelection(*window_, canOpen);
    return canOpen;
  }

  QuorriAppApp* app_ = nullptr;
  testsupport::TempFolder folder_{"app-services-window"};
  wxFrame* frame_ = nullptr;
  LReportCtrlValidatorWnd* window_ = nullptr;
  LQuietOwner owner_;
  std::vector<const LValidateResults*> list_;
};

// The document has a display name but no path, since the text was never saved to a file. Its
// format comes from the content.
TEST_F(AppServicesWindow, NewDocumentReturningNameOpensTheTextUnderTheName) {
  LAppInterface& services = *app_;
  EXPECT_EQ(Utf16ToUtf8(services.NewDocumentReturningName(u"<log/>\n", u"reports.xml")),
            "reports.xml");
  LQuorriDocument* document = app_->EditorWindow()->GetActiveDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(Utf16ToUtf8(document->DisplayName()), "reports.xml");
  EXPECT_TRUE(document->Path().empty());
  EXPECT_EQ(document->Format(), kFormatXML);  // decided from the text
  std::u16string text;
  document->GetText(text);
  EXPECT_EQ(Utf16ToUtf8(text), "<log/>\n");

  // The explorer shows no list: nothing is selected, the list stays.
  std::vector<std::u16string> paths{u"kept"};
  EXPECT_FALSE(services.GetExplorerSelectionPaths(paths));
  // An entry placed in the list beforehand shows that a call without a selection leaves the
  // caller's list alone.
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"kept"}));
  EXPECT_TRUE(services.GetExplorerSelectionPath(-1).empty());
}

// With both files in one folder, the rows are 0 for the folder, 1 for a.json and 2 for b.json.
// Opening needs exactly one chosen set, so no row and rows 1 to 2 both give nothing.
TEST_F(AppServicesWindow, ViewFileOpensTheSingleChosenResultSet) {
  const auto a = Set("a.json");
  const auto b = Set("b.json");
  ShowResults({a.get(), b.get()}, true);
  ASSERT_TRUE(window_->IsFilesListShown());
  EXPECT_EQ(Utf16ToUtf8(app_->GetReportOpenButtonText(*window_)), "View file");

  // Nothing chosen: no current set, nothing to open.
  EXPECT_FALSE(CanOpen());
  EXPECT_EQ(app_->OpenReportSelection(*window_), nullptr);

  // One file row (row 0 is the folder): its set opens, with its findings.
  SelectFileRows(2, 2);
  ASSERT_EQ(window_->GetCurrentResults(), b.get());
  EXPECT_TRUE(CanOpen());
  LQuorriDocument* opened = app_->OpenReportSelection(*window_);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Path(), PathOf("b.json"));
  EXPECT_EQ(app_->EditorWindow()->GetActiveDocument(), opened);
  EXPECT_EQ(opened->lastCheckResults, b) << "the document shares the report's set";

  // Two rows: neither is opened.
  SelectFileRows(1, 2);
  EXPECT_FALSE(CanOpen());
  const std::size_t open = app_->EditorWindow()->Documents().size();
  EXPECT_EQ(app_->OpenReportSelection(*window_), nullptr);
  // The count of open documents is compared as well, because a null result alone would not show
  // that no document was opened.
  EXPECT_EQ(app_->EditorWindow()->Documents().size(), open);
}

// A single set without full paths brings up no files list. The set on show then counts as chosen,
// and no row has to be selected first.
TEST_F(AppServicesWindow, ViewFileWithoutFilesListOpensTheShownSet) {
  const auto a = Set("a.json");
  ShowResults({a.get()}, false);
  ASSERT_FALSE(window_->IsFilesListShown());
  EXPECT_TRUE(CanOpen());
  LQuorriDocument* opened = app_->OpenReportSelection(*window_);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Path(), PathOf("a.json"));
}

// The schema on disk asks for an object, the edited one for an array, and the document is the
// array [1, 2]. Reading the file would give an error, so a valid result proves that the unsaved
// text was used.
TEST_F(AppServicesWindow, DocumentsReadTheUnsavedTextOfOpenDocumentsOnTheirWorkers) {
  testsupport::WriteWholeFile(folder_.path() / "list.schema.json", R"({"type": "object"})");
  testsupport::WriteWholeFile(folder_.path() / "list.json", "[1, 2]\n");
  LQuorriDocument* schema =
      app_->OpenDocument(PathOf("list.schema.json"), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(schema, nullptr);
  // Edited, not saved: the file on disk still asks for an object.
  schema->SetText(u"{\"type\": \"array\"}", false, false);
  // Without this the rest would prove little, since the test rests on the editor and the disk
  // holding different texts.
  ASSERT_TRUE(schema->IsModified(false));

  LQuorriDocument* list = app_->OpenDocument(PathOf("list.json"), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(list, nullptr);
  LDocumentAssociations associations;
  associations.jsonSchemaPath = PathOf("list.schema.json");
  list->SetAssociations(associations);
  list->UpdateSchemaAssociation();
  // Results from an earlier check would end the wait below at once, so they are dropped before the
  // command runs.
  list->lastCheckResults.reset();
  ASSERT_TRUE(app_->ExecuteCommand(kCmdValidateJSON));
  // The check runs on a worker, and its results reach the document while events are handled. The
  // wait must therefore pump events; just sleeping would block their delivery.
  ASSERT_TRUE(PumpUntil([&] { return list->lastCheckResults != nullptr; }, 20));
  EXPECT_EQ(list->lastCheckResults->GetErrorCount(), 0);
  EXPECT_TRUE(list->lastCheckResults->valid);
  // The schema still has its unsaved edit, so it is closed by a call of its own before TearDown
  // closes the rest.
  app_->CloseDocument(schema, true);
}

}  // namespace
