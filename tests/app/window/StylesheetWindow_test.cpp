// "Apply stylesheet to JSON..." in the real program, chosen from the JSON
// menu: the output opens as a new, modified document named after the JSON
// document with ".html", an open stylesheet is used with its edits, a
// relative stylesheet of an unsaved document is explained, and failures end
// with their message and findings where they belong. This program cannot
// start Java (it runs under the sanitizers), so an engine of the test stands
// in for Saxon: it records what it was given and answers as each test asks.
// The real engine over the same steps is tested in tests/convert/java.

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

#include <filesystem>
#include <functional>
#include <string>

#include "AppWindowTests.h"
#include "commands/FrameCommands.h"
#include "editor/document/EditorTabRules.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/DocumentRecords.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriResultsPane.h"
#include "frame/panes/LReportCtrlValidatorWnd.h"
#include "tests/support/TempFolder.h"
#include "xml/java/LTransformXSL_Saxon.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;

// Answers with `answer`, after keeping what the call was given.
class TestXSLEngine : public LXSLEngine {
public:
  // Both text-to-text overrides fill this by position with a braced list, so the order of the
  // fields must match those lists; all four are UTF-16 strings, and a swap would still compile.
  struct Call {
    std::u16string xslPath;
    std::u16string xslText;  // empty: from the file
    std::u16string input;
    std::u16string inputPath;
  };
  // Grows by one entry for each text-to-text call. The tests read its size to tell whether the
  // command reached the engine at all.
  std::vector<Call> calls;
  // Its return value becomes the result of the transformation, and it writes the output and the
  // messages itself. Left empty, every transformation fails.
  std::function<bool(const Call&, std::u16string&, LXSLMessageList&)> answer;

  // The stylesheet comes from its file here, so xslText stays empty in the record; that is how a
  // test tells this route from the next one.
  bool TransformTextToText(const char16_t* xslPath, const std::u16string& inputText,
                           const char16_t* inputBasePath, std::u16string& output,
                           LXSLMessageList& messages) override {
    return Record({Text(xslPath), {}, inputText, Text(inputBasePath)}, output, messages);
  }
  // The base path is stored as xslPath, so a test can check which stylesheet was meant in the same
  // field on either route.
  bool TransformTextToTextWithXSLText(const std::u16string& xslText, const char16_t* xslBasePath,
                                      const std::u16string& inputText,
                                      const char16_t* inputBasePath, std::u16string& output,
                                      LXSLMessageList& messages) override {
    return Record({Text(xslBasePath), xslText, inputText, Text(inputBasePath)}, output, messages);
  }
  // The entries that read or write files directly fail without a record. A command that took one
  // of them would leave `calls` empty and fail the tests that expect one call.
  bool TransformFileToFile(const char16_t*, const char16_t*, const char16_t*,
                           LXSLMessageList&) override {
    return false;
  }
  bool TransformFileToText(const char16_t*, const char16_t*, std::u16string&,
                           LXSLMessageList&) override {
    return false;
  }
  bool TransformFileToTextWithXSLText(const std::u16string&, const char16_t*, const char16_t*,
                                      std::u16string&, LXSLMessageList&) override {
    return false;
  }
  bool TransformTextToFileWithXSLText(const std::u16string&, const char16_t*, const std::u16string&,
                                      const char16_t*, const char16_t*, LXSLMessageList&) override {
    return false;
  }

private:
  // A std::u16string must not be built from a null pointer, so a missing path is recorded as an
  // empty string.
  static std::u16string Text(const char16_t* text) { return text ? text : u""; }
  // The call is kept before `answer` runs, so a transformation that fails is counted too. The
  // messages are emptied first, and `answer` can simply append its own; the output stays as the
  // caller passed it unless `answer` writes it.
  bool Record(const Call& call, std::u16string& output, LXSLMessageList& messages) {
    calls.push_back(call);
    messages.clear();
    // Calling an empty std::function throws; the test in front turns that case into an ordinary
    // failure.
    return answer && answer(call, output, messages);
  }
};

// Each test starts with no open document and a fresh recording engine inside the application. The
// usual order is to set engine_->answer, open a JSON file with a stylesheet assigned, choose the
// menu item, and then read the recorded calls, the questions and the active document.
class StylesheetWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    // Documents left open would upset the checks on the active document and on the number of open
    // ones.
    CloseEveryDocument();
    auto engine = std::make_unique<TestXSLEngine>();
    // The pointer has to be taken before the move, which leaves `engine` null.
    engine_ = engine.get();
    app_->ReplaceXSLEngine(std::move(engine));
    Dialogs().questions.clear();
    testsupport::WriteWholeFile(folder_.path() / "view.xsl", "<xsl:stylesheet/>");
    Pump();
  }
  // GoogleTest runs this even after a fatal failure in SetUp, so the main frame may be missing
  // here.
  void TearDown() override {
    if (app_ && app_->MainFrame()) CloseEveryDocument();
    // Puts the Saxon engine back for whatever runs next in this program. The test's engine is
    // given up here, so engine_ must not be used afterwards.
    app_->ReplaceXSLEngine(std::make_unique<LTransformXSL_Saxon>());
    Dialogs().questions.clear();
  }
  // Takes the first document again and again instead of iterating, because closing changes the
  // list. The loop ends only if each call really removes its document.
  void CloseEveryDocument() {
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }
  // Writes the file, replacing one of the same name, opens it and then assigns the stylesheet. The
  // result is null if the document did not open, which callers check before using it.
  LQuorriDocument* Open(const std::string& name, const std::string& text,
                        const std::u16string& stylesheet) {
    testsupport::WriteWholeFile(PathOf(name), text);
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(PathOf(name)), nullptr, -1, kFormatUndetermined);
    if (document) Associate(*document, stylesheet);
    Pump();
    return document;
  }
  // Changes a copy of the associations and sets it back whole, so the other associations keep
  // their values. An empty path leaves the document with no stylesheet.
  static void Associate(LQuorriDocument& document, const std::u16string& stylesheet) {
    LDocumentAssociations associations = document.Associations();
    associations.stylesheetPath = stylesheet;
    document.SetAssociations(associations);
  }
  // The JSON menu's item, as a click on it sends it.
  void ChooseMenuItem() {
    // The event goes through the frame's own handlers, so the link from menu id to command is
    // tested as well; the command id must first be turned into the toolkit's id.
    wxCommandEvent command(wxEVT_MENU, ToToolkitId(kCmdApplyStylesheetToJSON));
    frame_->ProcessWindowEvent(command);
    Pump(10);
  }
  std::u16string ActiveTabTitle() {
    LQuorriEditorParentWnd* editor = app_->EditorWindow();
    wxAuiNotebook* group = nullptr;
    // The lookup also reports which notebook holds the tab, and the page text has to be read from
    // that one. With a negative index there is no page to ask, and `group` may still be null.
    const int tab = editor->FindDocumentTab(editor->GetActiveDocument(), &group);
    return tab < 0 ? u"" : Utf8ToUtf16(group->GetPageText(static_cast<size_t>(tab)).utf8_string());
  }
  static std::string Text(LQuorriDocument& document) {
    std::u16string text;
    document.GetText(text);
    return Utf16ToUtf8(text);
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  // Not owned: the application holds the engine from SetUp until TearDown replaces it.
  TestXSLEngine* engine_ = nullptr;
  // GoogleTest builds a new fixture object for each test, so each one gets its own folder object
  // and writes its files anew.
  testsupport::TempFolder folder_{"stylesheet-window"};
};

TEST_F(StylesheetWindow, TheOutputOpensAsAModifiedHTMLDocumentNamedAfterTheJSON) {
  engine_->answer = [](const TestXSLEngine::Call&, std::u16string& output, LXSLMessageList&) {
    output = u"<html><body>Ada</body></html>";
    return true;
  };
  LQuorriDocument* json = Open("people.json", "{\"name\": \"Ada\"}", u"view.xsl");
  ASSERT_NE(json, nullptr);
  // Checked first, so that a disabled command is not mistaken for a failed transformation.
  ASSERT_TRUE(app_->Commands().QueryState(kCmdApplyStylesheetToJSON).Enabled);
  ChooseMenuItem();
  ASSERT_EQ(engine_->calls.size(), 1u);
  // A reference into the vector, good as long as no further call is recorded; another push_back
  // could move the entries.
  const TestXSLEngine::Call& call = engine_->calls[0];
  // The relative stylesheet from the document's folder, from its file; the
  // document's XML form with its path as the system identifier.
  EXPECT_EQ(Utf16ToUtf8(call.xslPath), PathOf("view.xsl"));
  EXPECT_TRUE(call.xslText.empty());
  EXPECT_EQ(Utf16ToUtf8(call.inputPath), PathOf("people.json"));
  EXPECT_NE(Utf16ToUtf8(call.input).find("Ada"), std::string::npos) << Utf16ToUtf8(call.input);
  // rfind with position 0 looks at the very start alone: the input must begin with "<", which the
  // JSON text, beginning with "{", would not.
  EXPECT_EQ(Utf16ToUtf8(call.input).rfind("<", 0), 0u) << Utf16ToUtf8(call.input);

  LQuorriDocument* output = app_->EditorWindow()->GetActiveDocument();
  ASSERT_NE(output, nullptr);
  // Had no output opened, the JSON document could still be the active one, and the checks below
  // would read the wrong document.
  ASSERT_NE(output, json);
  EXPECT_EQ(output->DisplayName(), u"people.html");
  EXPECT_TRUE(output->Path().empty());
  EXPECT_TRUE(output->IsModified(false));
  EXPECT_EQ(ActiveTabTitle(), TabTitle(u"people.html", true));
  EXPECT_EQ(Text(*output), "<html><body>Ada</body></html>");
  EXPECT_TRUE(Dialogs().questions.empty());
  EXPECT_EQ(Text(*json), "{\"name\": \"Ada\"}");
}

TEST_F(StylesheetWindow, AnOpenStylesheetIsUsedWithItsEditsAndLosesItsOldFindings) {
  engine_->answer = [](const TestXSLEngine::Call&, std::u16string& output, LXSLMessageList&) {
    output = u"<p/>";
    return true;
  };
  LQuorriDocument* stylesheet =
      app_->OpenDocument(Utf8ToUtf16(PathOf("view.xsl")), nullptr, -1, kFormatUndetermined);
  ASSERT_NE(stylesheet, nullptr);
  // The edit stays in memory while the file keeps "<xsl:stylesheet/>", so the edited text can
  // reach the engine only from the open document.
  stylesheet->SetText(u"<xsl:stylesheet edited='yes'/>", false, false);
  // An empty result object is enough to stand for old findings, as the check at the end asks only
  // whether the pointer has become null.
  stylesheet->lastCheckResults = std::make_unique<LValidateResults>();
  LQuorriDocument* json = Open("a.json", "[1]", Utf8ToUtf16(PathOf("view.xsl")));
  ASSERT_NE(json, nullptr);
  // The command works on the active document, and two are open here.
  app_->EditorWindow()->ActivateDocument(json, true);
  ChooseMenuItem();
  ASSERT_EQ(engine_->calls.size(), 1u);
  EXPECT_EQ(engine_->calls[0].xslText, u"<xsl:stylesheet edited='yes'/>");
  EXPECT_EQ(Utf16ToUtf8(engine_->calls[0].xslPath), PathOf("view.xsl"));
  EXPECT_EQ(stylesheet->lastCheckResults, nullptr);
  EXPECT_EQ(app_->EditorWindow()->GetActiveDocument()->DisplayName(), u"a.html");
}

TEST_F(StylesheetWindow, MissingStylesheetsUnsavedDocumentsAndNoJSONAreExplained) {
  // The engine would succeed if asked, so an empty `calls` below means that the command stopped
  // before the transformation.
  engine_->answer = [](const TestXSLEngine::Call&, std::u16string& output, LXSLMessageList&) {
    output = u"<p/>";
    return true;
  };
  // No stylesheet assigned: only the message.
  LQuorriDocument* plain = Open("plain.json", "{}", u"");
  ASSERT_NE(plain, nullptr);
  ChooseMenuItem();
  EXPECT_TRUE(engine_->calls.empty());
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Dialogs().questions[0],
            u"Please assign a stylesheet to this document on the \"Quick Associations\" pane.");

  // Text that is no JSON: no transformation.
  Dialogs().questions.clear();
  // The member "a" has no value, which makes the text invalid JSON although the stylesheet is in
  // place.
  LQuorriDocument* broken = Open("broken.json", "{\"a\": }", u"view.xsl");
  ASSERT_NE(broken, nullptr);
  ChooseMenuItem();
  EXPECT_TRUE(engine_->calls.empty());
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Dialogs().questions[0], u"Parser error on converting JSON to XML.");

  // A document never saved cannot resolve a relative path: it says so and
  // goes on with the path as it is.
  Dialogs().questions.clear();
  LQuorriDocument* unsaved =
      app_->NewDocumentWithText(u"untitled.json", u"{\"b\": 2}", kFormatJSON, kViewNone);
  ASSERT_NE(unsaved, nullptr);
  Associate(*unsaved, u"view.xsl");
  ChooseMenuItem();
  ASSERT_EQ(Dialogs().questions.size(), 1u);
  EXPECT_EQ(Dialogs().questions[0],
            u"Unable to resolve relative path to stylesheet if the document is not saved.");
  // The two refused attempts above recorded nothing, so this is the first call of the whole test.
  ASSERT_EQ(engine_->calls.size(), 1u);
  EXPECT_EQ(engine_->calls[0].xslPath, u"view.xsl");
  EXPECT_EQ(app_->EditorWindow()->GetActiveDocument()->DisplayName(), u"untitled.html");
}

TEST_F(StylesheetWindow, FailuresGoToTheDocumentTheyConcernAndTheResultsPane) {
  const std::string failed =
      "Transformation of the input JSON failed!\nPlease take a look at the Results window for "
      "more error information.";
  struct Case {
    const char* name;
    bool onStylesheet;
  };
  // Both cases run inside one test, where SetUp runs once; documents, calls and questions are
  // therefore reset by hand in each round.
  for (const Case c : {Case{"an input error", false}, Case{"a stylesheet error", true}}) {
    SCOPED_TRACE(c.name);
    CloseEveryDocument();
    engine_->calls.clear();
    Dialogs().questions.clear();
    // Captures the loop variable by reference, so this answer may be called only within its own
    // round; the next round replaces it.
    engine_->answer = [&c](const TestXSLEngine::Call&, std::u16string&, LXSLMessageList& messages) {
      LXSLMessage warning;
      warning.type = LXSLMessage::kWarning;
      warning.text = u"only a warning";
      messages.push_back(warning);
      LXSLMessage error;
      error.type = LXSLMessage::kError;
      error.text = u"Unexpected <token>";
      error.line = 3;
      error.column = 7;
      // This flag alone differs between the rounds and decides which document receives the
      // finding.
      error.stylesheet = c.onStylesheet;
      messages.push_back(error);
      return false;
    };
    LQuorriDocument* json = Open("data.json", "{\"a\": 1}", u"view.xsl");
    ASSERT_NE(json, nullptr);
    ChooseMenuItem();
    // Two messages came back from the engine, yet the user is asked or told something just once.
    ASSERT_EQ(Dialogs().questions.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(Dialogs().questions[0]), failed);
    LQuorriDocument* active = app_->EditorWindow()->GetActiveDocument();
    ASSERT_NE(active, nullptr);
    // A stylesheet that was not open opens with the findings.
    EXPECT_EQ(Utf16ToUtf8(active->Path()), PathOf(c.onStylesheet ? "view.xsl" : "data.json"));
    const LValidateResults* shown = frame_->ResultsPane()->Presenter().sourceResults.get();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetCount(), 1u) << "the warning is no finding";
    const LValidateResult& finding = *shown->findings[0];
    EXPECT_EQ(finding.description, u"Unexpected &lt;token&gt;");
    EXPECT_EQ(finding.line, 3u);
    EXPECT_EQ(finding.column, 7u);
    // With a stylesheet error, data.json and the newly opened view.xsl make two; with an input
    // error data.json stays alone. Neither count leaves room for an output document.
    EXPECT_EQ(app_->EditorWindow()->Documents().size(), c.onStylesheet ? 2u : 1u);
  }
}

}  // namespace
