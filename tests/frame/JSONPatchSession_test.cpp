/*
 * Runs LJSONPatchSession step by step against a document and a pane that live in memory. The
 * session takes the operations from the pane, writes new text into the document or walks the
 * document's undo and redo, and then reports statuses and a position back to the pane. Refusals
 * and errors come out through a message callback, which the fixture collects. The tests therefore
 * check three places after an action: the document text, what the pane was told, and the last
 * message. One session is bound to one document until it is reset, accepted, forgotten or ended by
 * a foreign change.
 */
#include "frame/panes/JSONPatchSession.h"

#include <gtest/gtest.h>

#include "foundation/StringConvert.h"
#include "frame/panes/JSONPatchDocument.h"

namespace {

// A document with an undo history of whole texts and a change counter that
// moves on every change, as the editor's does.
class LFakeDocument : public LJSONPatchSessionDocument {
public:
  explicit LFakeDocument(std::u16string text, std::uint64_t identity = 1)
      : text_(std::move(text)), identity_(identity) {}
  std::uint64_t Identity() const override { return identity_; }
  bool IsJSONDocument() const override { return json; }
  std::uint64_t ChangeCounter() const override { return counter_; }
  void GetText(std::u16string& text) const override { text = text_; }
  bool SetText(std::u16string_view text) override {
    // Refusing comes before anything is touched, so text, undo history and counter all stay as
    // they were.
    if (refuseSetText) return false;
    undo_.push_back(text_);
    // A new edit drops the redo branch. A step forward that wrote the text anew instead of using
    // the redo would therefore leave different stacks behind.
    redo_.clear();
    text_ = text;
    counter_ += 2;  // the view clears, then inserts
    return true;
  }
  bool HasActiveView() const override { return true; }
  bool CanUndo() const override { return !undo_.empty(); }
  bool CanRedo() const override { return !redo_.empty(); }
  // Needs CanUndo() to be true, because back() and pop_back() on an empty vector are undefined;
  // Redo has the same precondition with CanRedo(). The counter goes up here too, so it never
  // returns to an earlier value even when the text does.
  void Undo() override {
    redo_.push_back(text_);
    text_ = undo_.back();
    undo_.pop_back();
    ++counter_;
  }
  void Redo() override {
    undo_.push_back(text_);
    text_ = redo_.back();
    redo_.pop_back();
    ++counter_;
  }
  // The user types into the document.
  void Type(std::u16string text) { SetText(text); }
  std::string Text() const { return Utf16ToUtf8(text_); }

  bool json = true;
  bool refuseSetText = false;

private:
  std::u16string text_;
  std::uint64_t identity_;
  std::uint64_t counter_ = 100;
  std::vector<std::u16string> undo_;
  std::vector<std::u16string> redo_;
};

// Keeps the last state the session reported, so that tests can read it. The operations are public
// and may be changed between two steps, as a user would edit the rows.
class LFakePane : public LJSONPatchSessionPane {
public:
  bool WritePatchDocument(std::u16string& text, std::u16string& error) const override {
    // The leading :: reaches the free function. Without it the lookup would stop at this member,
    // which takes two arguments, and the call would not compile.
    return ::WritePatchDocument(operations, text, error);
  }
  int OperationCount() const override { return static_cast<int>(operations.size()); }
  int GetSelectedRow() const override { return selected; }
  void SetStepPosition(const std::vector<std::u16string>& newStatuses, int newPosition,
                       bool newSession) override {
    statuses = newStatuses;
    position = newPosition;
    session = newSession;
  }
  void ShowSessionEnded() override {
    // One empty status per operation, so three operations read as "||" in Statuses() rather than
    // as an empty string.
    statuses.assign(operations.size(), u"");
    position = 0;
    session = false;
    ++ended;
  }
  // Joins the statuses with a bar, so a whole column can be compared in one line, for example
  // "applied|next|not run".
  std::string Statuses() const {
    std::string out;
    for (std::size_t i = 0; i < statuses.size(); ++i)
      out += (i == 0 ? "" : "|") + Utf16ToUtf8(statuses[i]);
    return out;
  }

  std::vector<LJSONPatchOperation> operations;
  int selected = -1;
  std::vector<std::u16string> statuses;
  int position = 0;
  bool session = false;
  int ended = 0;
};

LJSONPatchOperation Op(std::u16string op, std::u16string path, std::u16string value) {
  LJSONPatchOperation operation;
  operation.op = std::move(op);
  operation.path = std::move(path);
  operation.value = std::move(value);
  return operation;
}

// Gives every test a session, a pane with three operations that succeed on the document {"a": 1},
// and a record of messages and icons. The two record vectors grow together, so their last entries
// belong to the same message.
class JSONPatchSession : public ::testing::Test {
protected:
  JSONPatchSession()
      : session_(
            [this](std::u16string_view text, LMessageIcon icon) {
              messages_.push_back(Utf16ToUtf8(text));
              icons_.push_back(icon);
            },
            u" ") {
    pane_.operations = {Op(u"add", u"/b", u"2"), Op(u"replace", u"/a", u"10"),
                        Op(u"add", u"/c", u"[3]")};
  }
  std::string Last() const { return messages_.empty() ? "" : messages_.back(); }

  // Declared before messages_ and icons_, which its callback writes to. The callback may therefore
  // run only after the fixture is fully built, not from the session's constructor.
  LJSONPatchSession session_;
  LFakePane pane_;
  LFakeDocument doc_{u"{\"a\": 1}"};
  std::vector<std::string> messages_;
  std::vector<LMessageIcon> icons_;
};

// Each step changes only what its operation changes, in the text's style.
constexpr char kAfterOne[] = "{\"a\": 1, \"b\": 2}";
// The replaced member keeps its place in front of "b"; only its value changes.
constexpr char kAfterTwo[] = "{\"a\": 10, \"b\": 2}";
constexpr char kAfterThree[] = "{\"a\": 10, \"b\": 2, \"c\": [3]}";

// Walks one session through its whole life: two steps on, one back, one on by redo, two back to
// the start, all three operations at once, then a reset.
TEST_F(JSONPatchSession, StepsForwardAndBackThroughTheUndoOfTheDocument) {
  ASSERT_TRUE(session_.StepNext(&pane_, &doc_));
  EXPECT_EQ(doc_.Text(), kAfterOne);
  EXPECT_EQ(pane_.Statuses(), "applied|next|not run");
  EXPECT_EQ(pane_.position, 1);
  EXPECT_TRUE(pane_.session);
  ASSERT_TRUE(session_.StepNext(&pane_, &doc_));
  EXPECT_EQ(doc_.Text(), kAfterTwo);

  session_.StepBack(&pane_, &doc_);
  EXPECT_EQ(doc_.Text(), kAfterOne);
  EXPECT_EQ(pane_.Statuses(), "applied|next|not run");
  EXPECT_EQ(pane_.position, 1);
  // Forward again takes the redo, which the document still holds.
  ASSERT_TRUE(doc_.CanRedo());
  ASSERT_TRUE(session_.StepNext(&pane_, &doc_));
  EXPECT_EQ(doc_.Text(), kAfterTwo);
  EXPECT_FALSE(doc_.CanRedo());
  // And back twice, then on through a fresh apply once the redo is used up.
  session_.StepBack(&pane_, &doc_);
  session_.StepBack(&pane_, &doc_);
  EXPECT_EQ(doc_.Text(), "{\"a\": 1}");
  EXPECT_EQ(session_.AppliedCount(), 0);
  // The applied count is already 0 here. The extra step must leave the text alone and stay silent,
  // which the check for an empty message list further down covers.
  session_.StepBack(&pane_, &doc_);  // nothing left to undo in the session
  EXPECT_EQ(doc_.Text(), "{\"a\": 1}");
  session_.ApplyAll(&pane_, &doc_);
  EXPECT_EQ(doc_.Text(), kAfterThree);
  EXPECT_EQ(pane_.Statuses(), "applied|applied|applied");
  EXPECT_EQ(pane_.position, 3);
  EXPECT_TRUE(messages_.empty()) << Last();

  // Reset takes back all three applied operations, not just the last, and tells the pane once that
  // the session is over.
  session_.Reset(&pane_, &doc_);
  EXPECT_EQ(doc_.Text(), "{\"a\": 1}");
  EXPECT_FALSE(session_.IsRunning());
  EXPECT_EQ(pane_.ended, 1);
  EXPECT_EQ(pane_.Statuses(), "||");
}

// The first step brings the counter from 100 to 102 and the typing to 104, so the document is no
// longer in the state the session left. The session must then end without touching the user's
// text.
TEST_F(JSONPatchSession, AnEditOutsideThePaneEndsTheSession) {
  ASSERT_TRUE(session_.StepNext(&pane_, &doc_));
  doc_.Type(u"{\"a\": 5}");
  EXPECT_FALSE(session_.StepNext(&pane_, &doc_));
  EXPECT_EQ(Last(),
            "The document undo state changed outside the JSONPatch pane. Please review the "
            "document and start a new JSONPatch debug session.");
  EXPECT_EQ(icons_.back(), LMessageIcon::Warning);
  EXPECT_FALSE(session_.IsRunning());
  EXPECT_EQ(pane_.ended, 1);
  EXPECT_EQ(doc_.Text(), "{\"a\": 5}");
  // An undo outside the pane is such a change as well.
  ASSERT_TRUE(session_.StepNext(&pane_, &doc_));
  // The step turned {"a": 5} into a text with "b" and this undo takes it back. If StepBack undid
  // once more, the text would fall back to the one from before the typing, so the last check would
  // fail.
  doc_.Undo();
  session_.StepBack(&pane_, &doc_);
  EXPECT_FALSE(session_.IsRunning());
  EXPECT_EQ(doc_.Text(), "{\"a\": 5}");
}

// The selected row counts from 0 and is included: row 1 means two operations are applied and row 2
// is marked as next.
TEST_F(JSONPatchSession, RunToAppliesTheSelectedRowItself) {
  pane_.selected = 1;
  session_.RunTo(&pane_, &doc_);
  EXPECT_EQ(doc_.Text(), kAfterTwo);
  EXPECT_EQ(session_.AppliedCount(), 2);
  EXPECT_EQ(pane_.Statuses(), "applied|applied|next");
  // A row already applied: nothing happens.
  pane_.selected = 0;
  session_.RunTo(&pane_, &doc_);
  EXPECT_EQ(session_.AppliedCount(), 2);
  // With no row selected there is no target, so the position stays at 2.
  pane_.selected = -1;
  session_.RunTo(&pane_, &doc_);
  EXPECT_EQ(session_.AppliedCount(), 2);
  pane_.selected = 2;
  session_.RunTo(&pane_, &doc_);
  EXPECT_EQ(doc_.Text(), kAfterThree);
}

// The first two operations stay applied when the third fails. The session remains open at position
// 2, with the failure as the status of that row.
TEST_F(JSONPatchSession, AFailingThirdOperationStopsApplyAllAndKeepsThePosition) {
  pane_.operations[2] = Op(u"remove", u"/missing", u"");
  session_.ApplyAll(&pane_, &doc_);
  EXPECT_EQ(doc_.Text(), kAfterTwo);
  EXPECT_TRUE(session_.IsRunning());
  EXPECT_EQ(session_.AppliedCount(), 2);
  EXPECT_EQ(pane_.position, 2);
  ASSERT_EQ(pane_.statuses.size(), 3u);
  EXPECT_EQ(Utf16ToUtf8(pane_.statuses[0]), "applied");
  EXPECT_EQ(Utf16ToUtf8(pane_.statuses[1]), "applied");
  // rfind with start 0 finds the text only at the very beginning, so this is a prefix test. What
  // follows the line break is left open.
  EXPECT_EQ(
      Utf16ToUtf8(pane_.statuses[2]).rfind("failed: Unable to apply patch with index 2.\n", 0), 0u)
      << Utf16ToUtf8(pane_.statuses[2]);
  EXPECT_EQ(Last().rfind("Unable to apply patch with index 2.\n", 0), 0u) << Last();
  EXPECT_EQ(icons_.back(), LMessageIcon::Error);
  // Mended, the same session goes on from there.
  pane_.operations[2] = Op(u"add", u"/c", u"[3]");
  // Succeeds only if the session takes the operation as the pane holds it now, not as it was when
  // the step failed.
  ASSERT_TRUE(session_.StepNext(&pane_, &doc_));
  EXPECT_EQ(doc_.Text(), kAfterThree);
}

// Each refusal must return false, give its own message, and leave the text and the applied count
// unchanged.
TEST_F(JSONPatchSession, RefusalsOfTheDocumentAndThePatch) {
  struct Case {
    const char* name;
    std::function<void(LFakePane&, LFakeDocument&)> prepare;
    const char* message;
  };
  // The message for a missing value counts operations from 1, while the failure message in the
  // test above counts from 0.
  const Case cases[] = {
      {"not JSON", [](LFakePane&, LFakeDocument& d) { d.json = false; },
       "Please activate a JSON document before stepping through JSONPatch operations."},
      {"broken document", [](LFakePane&, LFakeDocument& d) { d.Type(u"{\"a\": "); },
       "The active JSON document can't be parsed. Please fix well-formed errors before "
       "previewing or applying JSONPatch operations."},
      {"no value", [](LFakePane& p, LFakeDocument&) { p.operations[0].value.clear(); },
       "Operation 1 requires a JSON value."},
      {"document refuses", [](LFakePane&, LFakeDocument& d) { d.refuseSetText = true; },
       "Unable to update the active JSON document with the next JSONPatch operation."},
  };
  for (const Case& c : cases) {
    LJSONPatchSession session(
        [this](std::u16string_view text, LMessageIcon) { messages_.push_back(Utf16ToUtf8(text)); },
        u" ");
    // Every case works on its own copy of the pane and a new document, because prepare changes
    // them and the next case must not see that.
    LFakePane pane = pane_;
    LFakeDocument doc(u"{\"a\": 1}");
    c.prepare(pane, doc);
    // Taken after prepare, since the "broken document" case changes the text itself.
    std::u16string before;
    doc.GetText(before);
    EXPECT_FALSE(session.StepNext(&pane, &doc)) << c.name;
    EXPECT_EQ(Last(), c.message) << c.name;
    std::u16string after;
    doc.GetText(after);
    EXPECT_EQ(after, before) << c.name;
    EXPECT_EQ(session.AppliedCount(), 0) << c.name;
  }
}

// The identities 1 and 2 tell the two documents apart. Stepping on or back with the wrong document
// gives a message and leaves the running session as it is.
TEST_F(JSONPatchSession, OneSessionHoldsOneDocument) {
  LFakeDocument other(u"{}", 2);
  ASSERT_TRUE(session_.StepNext(&pane_, &doc_));
  EXPECT_FALSE(session_.StepNext(&pane_, &other));
  EXPECT_EQ(Last(),
            "A JSONPatch debug session is already active for another document. Please reset or "
            "accept that session first.");
  session_.StepBack(&pane_, &other);
  EXPECT_EQ(Last(),
            "Please activate the document that contains the active JSONPatch debug session.");
  EXPECT_EQ(doc_.Text(), kAfterOne);
  EXPECT_TRUE(session_.IsRunning());
  // Accept keeps the result and its undo step.
  session_.Accept(&pane_, &doc_);
  EXPECT_FALSE(session_.IsRunning());
  EXPECT_EQ(doc_.Text(), kAfterOne);
  EXPECT_TRUE(doc_.CanUndo());
  ASSERT_TRUE(session_.StepNext(&pane_, &other));  // a new session, on the other document
  EXPECT_EQ(session_.DocumentIdentity(), 2u);
  // Takes the identity instead of the document itself, and ends the session because 2 is the
  // document it is bound to.
  session_.ForgetDocument(2, &pane_);
  EXPECT_FALSE(session_.IsRunning());
}

}  // namespace
