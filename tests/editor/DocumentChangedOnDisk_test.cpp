/*
 * Checks how the editor notices that another program rewrote an open file, and how it then offers
 * to reload. A check compares the file with what the document noted when its path was set, and
 * adds the path to a queue that the caller owns. The reload step works through that queue, finds
 * the document for each path, asks about it and leaves the queue empty. The tests use real files
 * and set their write times by hand, so the results do not depend on how fast the test runs.
 */
#include "editor/document/DocumentChangedOnDisk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/editor/DocumentTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace documenttest;
using testsupport::TempFolder;
using testsupport::WriteWholeFile;

namespace {

// The file has to exist before SetPath is called, because that call, with true, is what makes the
// document take note of the file's time. Open then supplies the same text to the view.
struct OpenFile : DocumentFixture {
  OpenFile(const TempFolder& folder, const std::string& name, const std::string& bytes)
      : path(folder.path() / name) {
    WriteWholeFile(path, bytes);
    document->SetPath(Utf8ToUtf16(path.string()), true);
    Open(Utf8ToUtf16(bytes), kFormatJSON);
  }
  // Another program writes the file, later than it was read.
  void ChangeOnDisk(const std::string& bytes) {
    // The time is moved 5 seconds on after the write, since the write itself might land on the
    // same time stamp as the first one.
    WriteWholeFile(path, bytes);
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
  }
  std::u16string Content() {
    std::u16string text;
    document->GetText(text);
    return text;
  }
  std::filesystem::path path;
};

TEST(ChangedOnDisk, QueuedOnceAndOnlyWhenNewer) {
  TempFolder folder;
  OpenFile fixture(folder, "A.json", "[1]");
  std::vector<std::u16string> queue;
  EXPECT_FALSE(CheckDocumentChangedOnDisk(fixture.document.get(), queue));
  fixture.ChangeOnDisk("[2]");
  EXPECT_TRUE(CheckDocumentChangedOnDisk(fixture.document.get(), queue));
  // The path is already in the queue, so a second check neither reports the file nor adds it
  // again.
  EXPECT_FALSE(CheckDocumentChangedOnDisk(fixture.document.get(), queue));
  ASSERT_EQ(queue.size(), 1u);
  // Queued paths are in normalized form, so the expected path must go through the same function
  // before comparing.
  std::u16string expected = Utf8ToUtf16(fixture.path.string());
  NormalizeFolderPath(expected, true);
  EXPECT_EQ(queue[0], expected);
  // A file that cannot be read is not reported.
  std::filesystem::remove(fixture.path);
  queue.clear();
  EXPECT_FALSE(CheckDocumentChangedOnDisk(fixture.document.get(), queue));
}

// A write 0.3 s after the read, within the same second, is a change too.
TEST(ChangedOnDisk, AChangeWithinTheSecondOfTheReadCounts) {
  TempFolder folder;
  OpenFile fixture(folder, "B.json", "[1]");
  // Both times are built from one whole second, .100 for the read and .400 for the write. A
  // comparison in whole seconds would find them equal and miss the change.
  const auto second =
      std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(fixture.path));
  std::filesystem::last_write_time(fixture.path, second + std::chrono::milliseconds(100));
  fixture.document->SetPath(Utf8ToUtf16(fixture.path.string()), true);  // read again
  std::vector<std::u16string> queue;
  EXPECT_FALSE(CheckDocumentChangedOnDisk(fixture.document.get(), queue));
  WriteWholeFile(fixture.path, "[2]");
  // Set after the write, because writing gives the file a new time.
  std::filesystem::last_write_time(fixture.path, second + std::chrono::milliseconds(400));
  EXPECT_TRUE(CheckDocumentChangedOnDisk(fixture.document.get(), queue));
}

TEST(ChangedOnDisk, ReloadAsksPerDocumentAndAgainBeforeDroppingChanges) {
  TempFolder folder;
  OpenFile first(folder, "a.json", "[1]");
  OpenFile second(folder, "b.json", "[1]");
  // Position 3 is the end of "[1]", so the text becomes "[1] mine" and the second document now has
  // changes to lose.
  second.Text().component.SetSelection(3, 3);
  second.Text().component.Type(" mine");
  first.ChangeOnDisk("[2]");
  second.ChangeOnDisk("[2]");
  std::vector<std::u16string> queue;
  ASSERT_TRUE(CheckDocumentChangedOnDisk(first.document.get(), queue));
  ASSERT_TRUE(CheckDocumentChangedOnDisk(second.document.get(), queue));
  // No open document has this path. The lookup gives null for it and no question follows, so three
  // queued paths lead to two questions.
  queue.push_back(u"/closed/meanwhile.json");

  // Each document's path is normalized before comparing, as the queue holds normalized paths.
  auto find = [&](const std::u16string& path) -> LQuorriDocument* {
    for (OpenFile* f : {&first, &second}) {
      std::u16string own = f->document->Path();
      NormalizeFolderPath(own, true);
      if (own == path) return f->document.get();
    }
    return nullptr;
  };
  std::vector<std::u16string> asked;
  // Cancel for the first still asks about the second; Yes there, and the
  // second's own question about its changes is answered No.
  std::vector<LAnswer> answers = {LAnswer::Cancel, LAnswer::Yes};
  // Two lists of answers are in play: this one is for the document's own question through its
  // host, the other for the question asked per queued path.
  second.host.answers = {LAnswer::No};
  ReloadDocumentsChangedOnDisk(queue, find, [&](std::u16string_view question) {
    asked.emplace_back(question);
    LAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].starts_with(first.document->Path() + u"\n\nThe document has been"));
  EXPECT_EQ(first.Content(), u"[1]");
  // Yes to reloading was not enough: the No to the second question kept the typed text.
  EXPECT_EQ(second.Content(), u"[1] mine");
  EXPECT_EQ(second.host.questions.size(), 1u);
  EXPECT_TRUE(queue.empty());

  // Reloaded, the file is no longer newer than the document.
  first.document->Reload();
  EXPECT_EQ(first.Content(), u"[2]");
  EXPECT_FALSE(CheckDocumentChangedOnDisk(first.document.get(), queue));
}

}  // namespace
