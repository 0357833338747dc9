// The dialogs the program shows by itself around opening: the example files
// at start-up (which samples open, and how) and the notice before a large
// file opens, with the settings that stop them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppWindowTests.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;

// Both schema files get this text, also the one named invalid: the tests look at how each sample
// is opened, not at its content.
constexpr char kSchema[] = R"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "type": "object"
}
)";
constexpr char kLibrary[] = R"({"books": []}
)";

// Builds a small example tree in a temporary folder and offers it through `OfferSampleFilesFrom`.
// The dialog's answers come from the `sampleChoices` list, and the counters in `Dialogs()` tell
// how often a dialog was shown. Tests compare a counter with its value at their start, since it is
// not reset between them.
class SampleFilesWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    ASSERT_NE(app_->MainFrame(), nullptr);
    // Documents left open by an earlier test would upset the checks on the number of documents and
    // on the active one.
    CloseEverything();
    const std::filesystem::path samples = folder_.path() / "Examples";
    std::filesystem::create_directories(samples / "JSONSchemaDrafts");
    std::filesystem::create_directories(samples / "JSONSchema");
    std::filesystem::create_directories(samples / "Library");
    testsupport::WriteWholeFile(samples / "JSONSchemaDrafts" / "schema_draft7.json", kSchema);
    testsupport::WriteWholeFile(samples / "JSONSchema" / "schema_poi_invalid.json", kSchema);
    testsupport::WriteWholeFile(samples / "Library" / "library_pool.json", kLibrary);
    // Tests switch these options off, so each starts with both on.
    app_->Options().ShowOpenSampleFilesDlg = true;
    app_->Options().ShowLargeFileInfoDlg = true;
  }
  void TearDown() override {
    Dialogs().sampleChoices.clear();
    Dialogs().largeFileDontShowAgain = false;
    app_->Options().ShowOpenSampleFilesDlg = true;
    app_->Options().ShowLargeFileInfoDlg = true;
    // Also runs when a check in `SetUp` has failed, in which case there may be no frame to close
    // documents in.
    if (app_ && app_->MainFrame()) CloseEverything();
    Pump();
  }
  // Closes every document without questions.
  void CloseEverything() {
    // The list shrinks with every close, so the front document is taken anew each time instead of
    // walking the list.
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
  }
  std::u16string Samples() const { return Utf8ToUtf16((folder_.path() / "Examples").string()); }
  // Finds a document by the end of its path, since the temporary folder in front varies. The
  // length is compared first, because the subtraction would wrap around for a path shorter than
  // `tail`. Gives null when nothing matches.
  LQuorriDocument* Find(const std::u16string& tail) {
    for (const auto& document : app_->EditorWindow()->Documents())
      if (document->Path().size() >= tail.size() &&
          document->Path().compare(document->Path().size() - tail.size(), tail.size(), tail) == 0)
        return document.get();
    return nullptr;
  }

  QuorriAppApp* app_ = nullptr;
  testsupport::TempFolder folder_{"sample-files-window"};
};

// Each reason is tried alone: a missing folder with the setting on, then an existing folder with
// the setting off.
TEST_F(SampleFilesWindow, NoDialogWhenTheSettingOrTheFolderSaysNo) {
  const int shown = Dialogs().sampleDialogs;
  app_->OfferSampleFilesFrom(Samples() + u"-missing");
  app_->Options().ShowOpenSampleFilesDlg = false;
  app_->OfferSampleFilesFrom(Samples());
  EXPECT_EQ(Dialogs().sampleDialogs, shown);

  // Cancel keeps the setting and opens nothing.
  app_->Options().ShowOpenSampleFilesDlg = true;
  // No choice is queued, which counts as Cancel: the dialog is shown, hence the counter goes up by
  // one, but nothing else happens.
  app_->OfferSampleFilesFrom(Samples());
  EXPECT_EQ(Dialogs().sampleDialogs, shown + 1);
  EXPECT_TRUE(app_->Options().ShowOpenSampleFilesDlg);
  EXPECT_TRUE(app_->EditorWindow()->Documents().empty());
}

// Two rounds: first all samples are ticked together with the wish not to be asked again, then the
// defaults are accepted.
TEST_F(SampleFilesWindow, TheChosenSamplesOpenEachInItsWay) {
  LSampleFilesChoice choice;
  choice.libraryPool = true;
  choice.invalidSchema = true;
  choice.draft7Schema = true;
  choice.dontShowAgain = true;
  Dialogs().sampleChoices.push_back(choice);
  app_->OfferSampleFilesFrom(Samples());
  Pump(10);
  EXPECT_FALSE(app_->Options().ShowOpenSampleFilesDlg);

  LQuorriDocument* draft7 = Find(u"/JSONSchemaDrafts/schema_draft7.json");
  ASSERT_NE(draft7, nullptr);
  EXPECT_TRUE(draft7->Associations().isJSONSchema);
  LQuorriDocument* invalid = Find(u"/JSONSchema/schema_poi_invalid.json");
  ASSERT_NE(invalid, nullptr);
  EXPECT_TRUE(invalid->Associations().isJSONSchema);
  // This schema has to open as text, besides being known as a JSON schema.
  EXPECT_EQ(invalid->ViewKind(), kViewText);
  LQuorriDocument* library = Find(u"/Library/library_pool.json");
  ASSERT_NE(library, nullptr);
  // The library is data, so it is tied to a schema pool by name and is not marked as a schema
  // itself.
  EXPECT_EQ(Utf16ToUtf8(library->Associations().schemaPoolName),
            "1948DF5D-0765-4939-9F88-64CD3BB1D306-0");
  EXPECT_FALSE(library->Associations().isJSONSchema);
  // The library sample opened last and is the active document.
  EXPECT_EQ(app_->EditorWindow()->GetActiveDocument(), library);

  // Unticked samples stay closed.
  CloseEverything();
  // The first round switched this off, and without it the second offer would show no dialog.
  app_->Options().ShowOpenSampleFilesDlg = true;
  choice = LSampleFilesChoice();
  Dialogs().sampleChoices.push_back(choice);
  app_->OfferSampleFilesFrom(Samples());
  // A default choice has just the library ticked, so exactly one document opens.
  ASSERT_EQ(app_->EditorWindow()->Documents().size(), 1u);
  EXPECT_NE(Find(u"/Library/library_pool.json"), nullptr);
  EXPECT_TRUE(app_->Options().ShowOpenSampleFilesDlg);
}

// Opens the small file once and the large one three times. The notice count rises by 0, 1, 1 and
// 0: the ticked notice is still shown, and just the open after it goes without.
TEST_F(SampleFilesWindow, TheLargeFileNoticeComesBeforeLargeFilesUntilTicked) {
  // JSON arrays of 5000000 and 4999999 bytes.
  auto array = [](std::size_t bytes) { return "[" + std::string(bytes - 4, ' ') + "1]\n"; };
  const std::filesystem::path large = folder_.path() / "large.json";
  // The array is one bracket, 4999996 spaces and the three characters `1]` and line break, which
  // makes 5000000 bytes. The other file is one byte shorter, so the pair shows that the notice
  // starts at exactly 5000000.
  testsupport::WriteWholeFile(large, array(5000000));
  const std::filesystem::path small = folder_.path() / "small.json";
  testsupport::WriteWholeFile(small, array(4999999));
  ASSERT_EQ(std::filesystem::file_size(large), 5000000u);
  const int shown = Dialogs().largeFileNotices;
  // Files over the size limit open in the large-file view, so that no text
  // view has to take 5 MB for the test; each is closed again, so that the
  // next open reads it anew.
  const auto sizeLimit = app_->Options().LargeFileViewSize;
  app_->Options().LargeFileViewSize = 1;
  auto open = [&](const std::filesystem::path& path) {
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(path.string()), nullptr, -1, kFormatUndetermined);
    if (document) app_->CloseDocument(document, true);
  };

  open(small);
  EXPECT_EQ(Dialogs().largeFileNotices, shown);

  open(large);
  EXPECT_EQ(Dialogs().largeFileNotices, shown + 1);
  EXPECT_TRUE(app_->Options().ShowLargeFileInfoDlg);  // not ticked: shown again next time

  // The tick is the answer to the next notice, so that notice still appears and the option is off
  // afterwards.
  Dialogs().largeFileDontShowAgain = true;
  open(large);
  EXPECT_EQ(Dialogs().largeFileNotices, shown + 2);
  EXPECT_FALSE(app_->Options().ShowLargeFileInfoDlg);
  open(large);
  EXPECT_EQ(Dialogs().largeFileNotices, shown + 2);
  // `TearDown` does not restore this option, so it is put back here for later tests.
  app_->Options().LargeFileViewSize = sizeLimit;
}

}  // namespace
