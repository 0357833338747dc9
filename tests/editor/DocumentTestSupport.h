/*
 * Lets a test drive a real LQuorriDocument while everything around it is scripted or recorded.
 * DocumentFixture owns the colors, the host, the view factory and the document, and the document
 * holds on to the other three, so they must outlive it. The document gets its views from the
 * factory, and the views report edits and save points back to it through Document(). Worker
 * records queue up in the mailbox under a lock until the test takes them out, so the test decides
 * when a result arrives. Host answers are set before the action under test, and what the document
 * asked or wrote is read from the host's fields afterwards.
 */
#pragma once
// A document without windows: a text view over the in-memory editing
// component, a grid view that takes JSON only (so that switching and its
// refusals can be seen), an application host in memory and a mailbox that
// collects what the workers post.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "editor/document/LDocumentJobs.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriDocumentHost.h"
#include "editor/document/LQuorriNeutralView.h"
#include "editor/document/LQuorriViewFactory.h"
#include "foundation/LAppOptions.h"
#include "foundation/LColorScheme.h"
#include "foundation/LFileExtensionTable.h"
#include "foundation/PathUtils.h"
#include "foundation/StringConvert.h"
#include "foundation/TextCase.h"
#include "foundation/TextFile.h"
#include "json/JSONParser.h"
#include "tests/editor/FakeEditingComponent.h"

namespace documenttest {

// The text view's rules that the document relies on, over the fake component.
class FakeTextView : public LQuorriNeutralViewOf<LQuorriTextViewBase> {
public:
  FakeTextView(LQuorriDocument& document, const LColorScheme& colors)
      : LQuorriNeutralViewOf<LQuorriTextViewBase>(document, colors) {
    // The handlers capture this, so the view must stay at its address while the component can call
    // them. `filling` mutes only the content notice; nothing in this class raises it, so a test
    // that wants a silent change sets it itself.
    component.onChanged = [this] {
      if (!filling) Document().OnContentChanged();
    };
    // Not muted by `filling`: the document's modified mark follows the component's save point in
    // both directions, so reaching the save point again clears the mark.
    component.onSavePoint = [this](bool reached) {
      if (reached) {
        Document().MarkUnmodified();
      } else {
        Document().MarkModified();
      }
    };
  }

  void Show(bool) override { shown = true; }
  void Hide() override { shown = false; }
  bool IsEditable() const override { return !component.IsReadOnly(); }
  // Read-only is lifted first so that the text can be replaced. Clearing and appending form one
  // undo action, so a kept undo buffer takes back the whole replacement in one step. The save
  // point is set last and so marks the new text, not the old.
  bool SetText(std::u16string_view text, bool emptyUndo, bool setSavePoint, bool) override {
    component.SetReadOnly(false);
    component.BeginUndoAction();
    component.ClearAll();
    // The limit counts UTF-16 units before the conversion. An empty text leaves the component
    // cleared, and the method still returns true.
    if (!text.empty() && text.size() <= 0x7FFFFFFE) component.AppendText(Utf16ToUtf8(text));
    component.EndUndoAction();
    if (emptyUndo) component.EmptyUndoBuffer();
    if (setSavePoint) component.SetSavePoint();
    ++setTextCalls;
    return true;
  }
  // With an empty component the caller's string keeps its old value, so pass in an empty one.
  void GetText(std::u16string& text) override {
    if (component.Length() > 0) text = Utf8ToUtf16(component.Text());
  }
  void GetTextBuffer(LMemChunkBuffer& buffer, int& encoding) override {
    if (component.Length() > 0) buffer.Append(component.Text().data(), component.Text().size());
    encoding = 0;
  }
  bool IsWordWrapOn() const override { return component.WrapMode() == 1; }
  void ToggleWordWrap() override { component.SetWrapMode(component.WrapMode() == 1 ? 0 : 1); }
  int GetSelectionEnd() const override { return static_cast<int>(component.SelectionEnd()); }
  void SetSavePoint() override { component.SetSavePoint(); }
  void Undo() override { component.Undo(); }

  void SetupLexer(int syntax, bool, bool) override { lexer = syntax; }
  // A schema document is JSON whatever its name. Otherwise a name decides by extension alone:
  // "a.yml" gives YAML, while "a.xml" stays JSON even if its text starts with '<'. Only a document
  // without a name is judged by its text, so "  <r/>" gives XML.
  int DetectSyntax(bool colourise) override {
    std::u16string name = Document().DisplayName();
    int result = kSyntaxJSON;
    if (Document().IsJSONSchema()) {
      result = kSyntaxJSON;
    } else if (!name.empty()) {
      std::u16string extension;
      SplitFileExtension(name, extension);
      if (EqualsNoCase(extension, u"yml") || EqualsNoCase(extension, u"yaml")) result = kSyntaxYAML;
    } else {
      // Only the first 1000 bytes are searched, so a '<' after 1000 blanks is not seen and the
      // result stays JSON.
      const std::string_view text = component.Text().substr(0, 1000);
      const auto first = text.find_first_not_of(" \t\r\n");
      if (first != std::string_view::npos && text[first] == '<') result = kSyntaxXML;
    }
    SetupLexer(result, colourise, true);
    return result;
  }
  LEditingComponent* EditingComponent() override { return &component; }

  FakeEditingComponent component;
  bool shown = false;
  bool filling = false;
  // Stays -1 until SetupLexer is called, directly or through DetectSyntax.
  int lexer = -1;
  int setTextCalls = 0;
};

// Takes JSON only, the way a grid refuses a text it cannot build boxes from.
class FakeGridView : public LQuorriNeutralView {
public:
  using LQuorriNeutralView::LQuorriNeutralView;
  void Show(bool) override { shown = true; }
  void Hide() override { shown = false; }
  bool IsEditable() const override { return true; }
  bool SetText(std::u16string_view text, bool, bool, bool) override {
    bool wellFormed = false;
    // A refusal returns before `content` is touched, so the grid keeps its earlier text. An empty
    // text is refused as well.
    if (text.empty() || !ParseJSONTextToTree(text, false, wellFormed) || !wellFormed) return false;
    content = text;
    return true;
  }
  void GetText(std::u16string& text) override { text = content; }
  void Reset() override { content.clear(); }
  // An in-place edit becomes part of the content when it is committed.
  void CommitPendingEdit() override {
    // Clearing the flag makes a second commit do nothing, so one edit marks the document once.
    if (pendingEdit) Document().MarkModified();
    pendingEdit = false;
  }

  std::u16string content;
  bool shown = false;
  bool pendingEdit = false;
};

class FakeViewFactory : public LQuorriViewFactory {
public:
  explicit FakeViewFactory(bool withGrid = true) : withGrid_(withGrid) {}
  std::unique_ptr<LQuorriTextViewBase> CreateTextView(LQuorriDocument& document,
                                                      const LColorScheme& colors) override {
    return std::make_unique<FakeTextView>(document, colors);
  }
  std::unique_ptr<LQuorriView> CreateGridView(LQuorriDocument& document,
                                              const LColorScheme& colors) override {
    if (!withGrid_) return LQuorriViewFactory::CreateGridView(document, colors);
    return std::make_unique<FakeGridView>(document, colors);
  }

private:
  bool withGrid_;
};

// Collects the posted records until the test hands them to the receiver.
class FakeMailbox : public LJobMailbox {
public:
  bool Post(int message, std::unique_ptr<LWorkerRecord> record) override {
    std::lock_guard lock(mutex_);
    posted_.push_back({message, std::move(record)});
    arrived_.notify_all();
    return true;
  }
  // Waits (up to 20 s) for `count` records in all.
  bool WaitFor(std::size_t count) {
    // Counts the records still queued, not those already taken: after two posts and one Take,
    // WaitFor(2) needs one more post. It returns false when the time runs out.
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return posted_.size() >= count; });
  }
  struct Posted {
    int message;
    std::unique_ptr<LWorkerRecord> record;
  };
  Posted Take() {
    std::lock_guard lock(mutex_);
    // The queue must not be empty here, so call Take only after WaitFor has returned true.
    // Ownership of the record passes to the caller.
    Posted first = std::move(posted_.front());
    posted_.pop_front();
    return first;
  }

private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Posted> posted_;
};

class FakeHost : public LQuorriDocumentHost {
public:
  LAppOptions& Options() override { return options; }
  const LFileExtensionTable& FileExtensions() const override { return extensions; }
  LDocumentLoader* DocumentLoader() override { return nullptr; }
  std::shared_ptr<LJobMailbox> JobMailbox() override { return mailbox; }
  bool IsDocumentOpen(const LQuorriDocument* document) const override {
    // Compares addresses only and never follows the pointer, so it can be asked about a document
    // that is already destroyed.
    return std::find(open.begin(), open.end(), document) != open.end();
  }
  LQuorriDocument* ActiveDocument() const override { return open.empty() ? nullptr : open[0]; }
  bool GetFileAssociation(std::u16string_view path, LDocumentAssociations& associations,
                          std::u16string& jsonEntry) override {
    auto row = database.find(std::u16string(path));
    // For an unknown path both outputs keep the caller's values. Paths must match exactly,
    // including case.
    if (row == database.end()) return false;
    associations = row->second.first;
    jsonEntry = row->second.second;
    return true;
  }
  void SetFileAssociation(std::u16string_view path, const LDocumentAssociations& associations,
                          std::u16string_view jsonEntry) override {
    database[std::u16string(path)] = {associations, std::u16string(jsonEntry)};
  }
  bool LoadDocumentText(std::u16string_view path, LLoadedText& loaded, int) override;
  bool AskSavePath(std::u16string& path, std::u16string_view folder,
                   std::u16string_view defaultExtension) override {
    // The proposal is recorded before the decision, so a test can check it after a cancel too. An
    // empty savePath plays the cancel and leaves `path` as it was.
    proposedName = path;
    proposedFolder = folder;
    proposedExtension = defaultExtension;
    if (savePath.empty()) return false;
    path = savePath;
    return true;
  }
  LAnswer Ask(std::u16string_view text, LQuestion, LMessageIcon) override {
    questions.emplace_back(text);
    // Answers are used up in order; once they run out, each further question gets Ok.
    if (answers.empty()) return LAnswer::Ok;
    LAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void RefreshPoolsFromEditedSchema(LQuorriDocument&) override {}
  void OnDocumentFileWritten(LQuorriDocument& document) override {
    writtenFiles.push_back(document.Path());
  }
  std::uint32_t TickCount() const override { return now; }
  LDocumentContextPanes* ContextPanes() override { return panes; }
  LDocumentPreviewPane* PreviewPane() override { return previewPane; }

  LDocumentContextPanes* panes = nullptr;
  LDocumentPreviewPane* previewPane = nullptr;
  LAppOptions options;
  LFileExtensionTable extensions;
  std::shared_ptr<FakeMailbox> mailbox = std::make_shared<FakeMailbox>();
  // Not owned: a document must be taken out of here before it is destroyed. The first entry counts
  // as the active one.
  std::vector<LQuorriDocument*> open;
  std::map<std::u16string, std::pair<LDocumentAssociations, std::u16string>> database;
  std::u16string savePath;
  std::u16string proposedName, proposedFolder, proposedExtension;
  std::deque<LAnswer> answers;
  std::vector<std::u16string> questions;
  std::vector<std::u16string> writtenFiles;  // the path of each written file
  // The clock stands still until a test changes this value, so elapsed time can be tested without
  // waiting.
  std::uint32_t now = 1000;
};

// Goes through LoadTextFile, so unlike the file associations the text is not kept in the host. The
// caller's last argument is ignored, and the failure code is stored on success as well.
inline bool FakeHost::LoadDocumentText(std::u16string_view path, LLoadedText& loaded, int) {
  int code = 0;
  bool ok = LoadTextFile(path, loaded.text, loaded.errorText, code, kTextKindHintNoDeclaration,
                         loaded.encoding, loaded.byteOrderMark, loaded.notLittleEndian, 0);
  loaded.failureCode = code;
  return ok;
}

// A document of the fake views, registered as open with the host.
struct DocumentFixture {
  explicit DocumentFixture(bool withGrid = true) : views(withGrid) {
    document = std::make_unique<LQuorriDocument>(nullptr, colors, host.options, views, &host);
    host.open.push_back(document.get());
  }
  ~DocumentFixture() { Close(); }
  // The host forgets the document before it is destroyed, so a lookup during destruction no longer
  // finds it. A second call is harmless, which lets a test close early and still run the
  // destructor; Text, Grid and Open must not be used after it.
  void Close() {
    host.open.clear();
    document.reset();
  }
  FakeTextView& Text() { return static_cast<FakeTextView&>(document->TextView()); }
  // The cast is unchecked and holds only for a fixture built with a grid; otherwise the view comes
  // from the base factory and is no FakeGridView.
  FakeGridView& Grid() { return static_cast<FakeGridView&>(document->View(kViewGrid)); }
  // Opens a text the way the editor window fills a new document's first view.
  void Open(const std::u16string& text, int formatHint = kFormatUndetermined) {
    // Background work is off only while SwitchView fills the view; it is on again before the
    // format is set and its rule applied.
    document->SetBackgroundWorkEnabled(false);
    document->SwitchView(kViewText, false, &text, formatHint);
    document->SetBackgroundWorkEnabled(true);
    document->SetFormat(formatHint);
    document->ApplyFormatRule();
  }

  LColorScheme colors;
  FakeHost host;
  FakeViewFactory views;
  // Declared last, so it is built after and destroyed before the members it refers to.
  std::unique_ptr<LQuorriDocument> document;
};

}  // namespace documenttest
