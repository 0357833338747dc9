#include "editor/document/DocumentClosing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "editor/document/DocumentOpening.h"
#include "tests/editor/DocumentTestSupport.h"

using namespace documenttest;

namespace {

// An editor window with documents and a user who answers from a list.
class Editor : public LDocumentCloseHost {
public:
  // The typed blank is what makes a document modified. Fixtures are held by pointer, so the
  // returned reference survives later additions, until CloseDocumentTab erases that fixture.
  LQuorriDocument& Add(const std::u16string& title, bool modified) {
    auto fixture = std::make_unique<DocumentFixture>();
    fixture->document->SetTitle(title);
    fixture->Open(u"{}", kFormatJSON);
    if (modified) fixture->Text().component.Type(" ");
    fixtures.push_back(std::move(fixture));
    return *fixtures.back()->document;
  }

  bool HasEditorWindow() const override { return true; }
  std::vector<LQuorriDocument*> OpenDocuments() const override {
    std::vector<LQuorriDocument*> documents;
    for (const auto& fixture : fixtures) documents.push_back(fixture->document.get());
    return documents;
  }
  void ActivateDocument(LQuorriDocument& document) override {
    log += u"activate " + document.Title() + u"; ";
  }
  LAnswer Ask(std::u16string_view text, LQuestion, LMessageIcon) override {
    // The question is recorded before the answer is looked up. With no answers left the result is
    // Cancel, and "ask; " does not reach the log.
    questions.emplace_back(text);
    if (answers.empty()) return LAnswer::Cancel;
    LAnswer answer = answers.front();
    answers.erase(answers.begin());
    log += u"ask; ";
    return answer;
  }
  bool SaveDocument(LQuorriDocument& document) override {
    log += u"save " + document.Title() + u"; ";
    return saveSucceeds;
  }
  void ForgetPreview(LQuorriDocument&) override {}
  bool CloseDocumentTab(LQuorriDocument& document) override {
    // A refused close leaves no trace in the log and keeps the fixture.
    if (refuseClose == document.Title()) return false;
    // The title has to be read before the erase below, which destroys the document and leaves the
    // reference dangling. Code that calls this must not touch the document after true is returned.
    log += u"close " + document.Title() + u"; ";
    auto it = std::find_if(fixtures.begin(), fixtures.end(),
                           [&](const auto& f) { return f->document.get() == &document; });
    fixtures.erase(it);
    return true;
  }
  std::vector<std::u16string> Titles() const {
    std::vector<std::u16string> titles;
    for (const auto& fixture : fixtures) titles.push_back(fixture->document->Title());
    return titles;
  }

  std::vector<std::unique_ptr<DocumentFixture>> fixtures;
  std::vector<LAnswer> answers;
  bool saveSucceeds = true;
  std::u16string refuseClose;
  std::u16string log;
  std::vector<std::u16string> questions;
};

TEST(CloseAll, AsksForEveryModifiedDocumentAndCancelKeepsTheRestOpen) {
  Editor editor;
  editor.Add(u"a", true);
  editor.Add(u"b", false);
  editor.Add(u"c", true);
  editor.answers = {LAnswer::No, LAnswer::Cancel};
  EXPECT_FALSE(CloseAllDocuments(editor));
  // The modified a is brought to the front, asked about and closed after No. The unmodified b
  // closes without being activated. Cancel at c ends the run, but a and b stay closed.
  EXPECT_EQ(editor.log, u"activate a; ask; close a; close b; activate c; ask; ");
  EXPECT_EQ(editor.Titles(), std::vector<std::u16string>{u"c"});
  EXPECT_EQ(editor.questions,
            (std::vector<std::u16string>{u"The document a is modified.\nSave changes?",
                                         u"The document c is modified.\nSave changes?"}));
}

TEST(CloseAll, SavesOnYesAndStopsWhenASaveFails) {
  Editor editor;
  editor.Add(u"a", true);
  editor.Add(u"b", true);
  editor.answers = {LAnswer::Yes, LAnswer::Yes};
  editor.saveSucceeds = true;
  EXPECT_TRUE(CloseAllDocuments(editor));
  EXPECT_EQ(editor.log, u"activate a; ask; save a; close a; activate b; ask; save b; close b; ");

  Editor failing;
  failing.Add(u"a", true);
  failing.answers = {LAnswer::Yes};
  // The user said Yes but the save fails, so the document must stay open or its changes would be
  // lost.
  failing.saveSucceeds = false;
  EXPECT_FALSE(CloseAllDocuments(failing));
  EXPECT_EQ(failing.Titles(), std::vector<std::u16string>{u"a"});
}

TEST(CloseAll, AnUnmodifiedDocumentThatWillNotCloseIsSkipped) {
  Editor editor;
  editor.Add(u"a", false);
  editor.Add(u"b", false);
  // With nothing to lose in a, its refusal neither stops the run nor changes the result, and b is
  // still closed.
  editor.refuseClose = u"a";
  EXPECT_TRUE(CloseAllDocuments(editor));
  EXPECT_EQ(editor.Titles(), std::vector<std::u16string>{u"a"});
  // A modified one that will not close keeps the program open.
  Editor modified;
  modified.Add(u"a", true);
  modified.refuseClose = u"a";
  // No gets past the save question, so the false result comes from the refused close.
  modified.answers = {LAnswer::No};
  EXPECT_FALSE(CloseAllDocuments(modified));
}

TEST(CloseAll, AnInPlaceEditStillOpenIsAskedAbout) {
  Editor editor;
  LQuorriDocument& document = editor.Add(u"grid", false);
  ASSERT_TRUE(document.SwitchView(kViewGrid, false, nullptr, kFormatJSON));
  // The document itself is unmodified; the unfinished edit in the grid is enough to bring up the
  // question.
  editor.fixtures[0]->Grid().pendingEdit = true;
  editor.answers = {LAnswer::Cancel};
  EXPECT_FALSE(CloseAllDocuments(editor));
  EXPECT_EQ(editor.log, u"activate grid; ask; ");
}

TEST(CloseOne, TheSaveQuestion) {
  // Each row gives the state, the user's answer, the result of a save and whether the document
  // should be gone. In the first row the answer is Cancel, which would keep the document open if a
  // question were asked.
  const struct {
    bool modified;
    LAnswer answer;
    bool saves;
    bool closed;
  } cases[] = {
      {false, LAnswer::Cancel, true, true},  // nothing asked
      {true, LAnswer::Cancel, true, false}, {true, LAnswer::No, true, true},
      {true, LAnswer::Yes, true, true},     {true, LAnswer::Yes, false, false},
  };
  for (const auto& c : cases) {
    Editor editor;
    LQuorriDocument& document = editor.Add(u"a", c.modified);
    editor.answers = {c.answer};
    editor.saveSucceeds = c.saves;
    EXPECT_EQ(CloseDocument(&document, false, editor), c.closed);
    // The window is examined here and not the document, because the reference is dead once closing
    // has succeeded.
    EXPECT_EQ(editor.fixtures.empty(), c.closed);
  }
  Editor forced;
  LQuorriDocument& document = forced.Add(u"a", true);
  // With true as the second argument a modified document closes without a question or a save, as
  // the log shows.
  EXPECT_TRUE(CloseDocument(&document, true, forced));
  EXPECT_EQ(forced.log, u"close a; ");
}

TEST(OpenQueue, PathsQueuedWhileOpeningAreOpenedToo) {
  std::vector<std::u16string> queue = {u"/a", u"/b"};
  std::vector<std::u16string> opened;
  OpenQueuedPaths(queue, [&](const std::u16string& path) {
    opened.push_back(path);
    // This adds to the queue while "/b" is still waiting, so "/c" comes after it. push_back may
    // move the vector's contents, so the function under test must not keep a reference or iterator
    // into the queue across the callback.
    if (path == u"/a") queue.push_back(u"/c");
  });
  EXPECT_EQ(opened, (std::vector<std::u16string>{u"/a", u"/b", u"/c"}));
  EXPECT_TRUE(queue.empty());
}

TEST(Opening, JSONSchemaByRootMemberUpToTheSizeLimit) {
  // The size is passed separately and need not match the short text, so the limit can be tested
  // without a large document. One byte over it turns detection off, and a "$schema" inside a
  // nested object does not count.
  const struct {
    const char16_t* text;
    std::uint64_t size;
    bool schema;
  } cases[] = {
      {u"{\"$schema\": \"x\", \"type\": \"object\"}", 400000, true},
      {u"{\"$schema\": \"x\"}", kSchemaDetectionLimitBytes + 1, false},
      {u"{\"a\": {\"$schema\": \"x\"}}", 10, false},
  };
  for (const auto& c : cases) {
    DocumentFixture fixture;
    fixture.Open(c.text, kFormatJSON);
    EXPECT_EQ(MarkJSONSchemaOnOpen(*fixture.document, c.size), c.schema);
    EXPECT_EQ(fixture.document->IsJSONSchema(), c.schema);
  }
}

TEST(Opening, CaretStartsOnLineTwoOfAJSONFile) {
  DocumentFixture fixture;
  LFileExtensionEntry json;
  json.Extension = u"json";
  json.Format = 1;
  fixture.host.extensions.Entries = {json};
  fixture.Open(u"{}", kFormatJSON);
  fixture.document->SetPath(u"/d/a.json", true);
  EXPECT_EQ(OpeningCaretLine(*fixture.document), 2);
  fixture.document->SetPath(u"/d/a.xml", true);
  EXPECT_EQ(OpeningCaretLine(*fixture.document), 1);
}

}  // namespace
