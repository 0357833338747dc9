// The Preview pane in the real program: an HTML document is shown in the
// web view with its scripts and its meta refresh inert, and its "Show as
// text" shows its source; a JSON Schema's sample data is shown as text and
// the caret, moved with real keys onto a property, marks that property's
// sample value.

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <string>

#include "AppWindowTests.h"
#include "commands/CommandIds.h"
#include "dialogs/controls/WxText.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "editor/views/LQuorriStyledTextCtrl.h"
#include "editor/views/LQuorriTextView.h"
#include "foundation/StringConvert.h"
#include "frame/CMainFrame.h"
#include "frame/PaneLayout.h"
#include "frame/panes/LQuorriPreviewPane.h"
#include "frame/panes/LQuorriWebViewHost.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Pump;
using windowtest::PumpUntil;

// A page that would rename itself and rewrite its text by script, and go to
// another page by a meta refresh.
constexpr char kScriptedPage[] = R"(<!DOCTYPE html>
<html><head><title>Plain page</title>
<meta http-equiv="refresh" content="0; url=elsewhere.html">
</head><body style="background:#fff">
<h1 id="heading">Preview of a small page</h1>
<p>The heading above stays as written.</p>
<script>
document.title = "scripted";
document.getElementById("heading").textContent = "Changed by a script";
</script>
</body></html>
)";
constexpr char kElsewherePage[] =
    "<html><head><title>Elsewhere</title></head><body>Elsewhere</body></html>";

constexpr char kPersonSchema[] = R"({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "type": "object",
  "required": ["name", "age"],
  "properties": {
    "name": {"type": "string", "enum": ["Ada"]},
    "age": {"type": "integer", "enum": [36]}
  }
}
)";

class PreviewWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app_ = &AppWithFrame();
    frame_ = app_->MainFrame();
    ASSERT_NE(frame_, nullptr);
    CloseEveryDocument();
    frame_->ShowPane(kPanePreview);
    pane_ = frame_->PreviewPane();
    ASSERT_NE(pane_, nullptr);
    Pump();
  }
  void TearDown() override {
    if (app_ && app_->MainFrame()) CloseEveryDocument();
  }
  void CloseEveryDocument() {
    while (!app_->EditorWindow()->Documents().empty())
      app_->CloseDocument(app_->EditorWindow()->Documents().front().get(), true);
    Pump();
  }
  std::string PathOf(const std::string& name) const { return (folder_.path() / name).string(); }
  LQuorriDocument* Open(const std::string& name, const std::string& bytes) {
    testsupport::WriteWholeFile(PathOf(name), bytes);
    LQuorriDocument* document =
        app_->OpenDocument(Utf8ToUtf16(PathOf(name)), nullptr, -1, kFormatUndetermined);
    Pump();
    return document;
  }
  static LQuorriStyledTextCtrl& Control(LQuorriDocument& document) {
    return *static_cast<LQuorriTextView&>(document.TextView()).Control();
  }
  // Clicks a button of the pane's bar until the pane is in `mode` (a first
  // click may only move the pointer there).
  void ClickButton(wxWindow* button, int mode) {
    frame_->Raise();
    Pump();
    wxUIActionSimulator mouse;
    for (int attempt = 0; attempt < 3 && pane_->CurrentMode() != mode; ++attempt) {
      mouse.MouseMove(
          button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
      Pump(3);
      mouse.MouseClick();
      PumpUntil([&] { return pane_->CurrentMode() == mode; }, 2);
    }
  }
  // Clicks two characters into the first occurrence of `text` until the
  // caret is there.
  void ClickInto(LQuorriStyledTextCtrl& control, const std::string& text) {
    const int target = static_cast<int>(control.GetText().utf8_string().find(text)) + 2;
    ASSERT_GT(target, 2);
    frame_->Raise();
    control.SetFocus();
    Pump();
    wxUIActionSimulator mouse;
    for (int attempt = 0; attempt < 3 && control.GetCurrentPos() != target; ++attempt) {
      mouse.MouseMove(control.ClientToScreen(control.PointFromPosition(target) + wxPoint(2, 4)));
      Pump(3);
      mouse.MouseClick();
      PumpUntil([&] { return control.GetCurrentPos() == target; }, 2);
    }
    ASSERT_EQ(control.GetCurrentPos(), target);
  }
  // The text the sample mark covers in the pane's text.
  std::string MarkedText() {
    LQuorriStyledTextCtrl& text = *pane_->TextControl();
    const int length = text.GetLength();
    for (int position = 0; position < length; ++position) {
      if (text.IndicatorValueAt(kIndicatorSampleData, position) == 0) continue;
      const int end = text.IndicatorEnd(kIndicatorSampleData, position);
      return text.GetTextRange(position, end).utf8_string();
    }
    return {};
  }

  QuorriAppApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  LQuorriPreviewPane* pane_ = nullptr;
  testsupport::TempFolder folder_;
};

TEST_F(PreviewWindow, AnHTMLDocumentShowsInertInTheWebView) {
  testsupport::WriteWholeFile(PathOf("elsewhere.html"), kElsewherePage);
  LQuorriDocument* page = Open("page.html", kScriptedPage);
  ASSERT_NE(page, nullptr);
  LQuorriWebViewHost& browser = pane_->Browser();
  ASSERT_TRUE(PumpUntil([&] { return browser.GetStatus() == kWebViewReady; }, 20));
  wxWebView* view = browser.WebView();
  ASSERT_NE(view, nullptr);
  // The document's own file is the page; nothing was made up for it.
  const LPreviewEntry* entry = pane_->EntryOf(*page);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->path, Utf8ToUtf16(PathOf("page.html")));
  EXPECT_FALSE(entry->generatedPath);
  EXPECT_EQ(pane_->CurrentMode(), kPreviewModeHTML);

  ASSERT_TRUE(
      PumpUntil([&] { return view->GetCurrentTitle() == "Plain page" && !view->IsBusy(); }, 20))
      << view->GetCurrentTitle();
  EXPECT_TRUE(view->IsShown());
  EXPECT_FALSE(pane_->TextControl()->IsShown());
  // Time for the script and the refresh, had they run.
  for (int i = 0; i < 30; ++i) Pump(2);
  EXPECT_EQ(view->GetCurrentTitle(), "Plain page");
  EXPECT_EQ(FromWx(view->GetCurrentURL()), browser.AllowedUrl());
  const std::string source = view->GetPageSource().utf8_string();
  EXPECT_EQ(view->GetPageText().utf8_string().find("Changed by a script"), std::string::npos);
  EXPECT_NE(source.find("Preview of a small page"), std::string::npos);
  windowtest::SaveScreenshot("preview-html");

  // A link followed by the toolkit is refused too.
  view->LoadURL(wxFileSystem::FileNameToURL(wxFileName(PathOf("elsewhere.html"))));
  for (int i = 0; i < 20; ++i) Pump(2);
  EXPECT_EQ(view->GetCurrentTitle(), "Plain page");

  // "Show as text" gives the page's source, read from its file.
  ClickButton(pane_->TextButton(), kPreviewModeText);
  EXPECT_TRUE(pane_->TextButton()->GetValue());
  EXPECT_FALSE(pane_->HTMLButton()->GetValue());
  EXPECT_EQ(pane_->CurrentMode(), kPreviewModeText);
  EXPECT_TRUE(pane_->TextControl()->IsShown());
  EXPECT_FALSE(view->IsShown());
  EXPECT_NE(pane_->TextControl()->GetText().utf8_string().find("document.title = \"scripted\""),
            std::string::npos);
  ClickButton(pane_->HTMLButton(), kPreviewModeHTML);
  EXPECT_TRUE(pane_->HTMLButton()->GetValue());
  EXPECT_EQ(pane_->CurrentMode(), kPreviewModeHTML);
  EXPECT_TRUE(view->IsShown());

  // Closing the document forgets its entry.
  ASSERT_TRUE(app_->CloseDocument(page, true));
  EXPECT_EQ(pane_->CurrentDocument(), nullptr);
}

TEST_F(PreviewWindow, TheCaretOnASchemaPropertyMarksItsSampleValue) {
  LQuorriDocument* schema = Open("person.schema.json", kPersonSchema);
  ASSERT_NE(schema, nullptr);
  if (!schema->IsJSONSchema()) {
    LDocumentAssociations associations = schema->Associations();
    associations.isJSONSchema = true;
    schema->SetAssociations(associations);
    schema->RequestJob(kJobSampleData);
  }
  // The sample data arrive as the pane's text.
  ASSERT_TRUE(PumpUntil(
      [&] {
        return pane_->TextControl()->IsShown() &&
               pane_->TextControl()->GetText().utf8_string().find("\"age\"") != std::string::npos;
      },
      20));
  EXPECT_EQ(pane_->CurrentMode(), kPreviewModeText);
  const std::string sample = pane_->TextControl()->GetText().utf8_string();
  EXPECT_NE(sample.find("\"name\": \"Ada\""), std::string::npos) << sample;

  // A click puts the caret into the name "age" of its property.
  LQuorriStyledTextCtrl& control = Control(*schema);
  ClickInto(control, "\"age\": {");
  // The mark moves from the whole sample to the value of "age" (a caret
  // outside every property marks the root schema's value, the whole text).
  ASSERT_TRUE(PumpUntil([&] { return MarkedText().find("Ada") == std::string::npos; }, 10))
      << MarkedText();
  EXPECT_EQ(MarkedText().find("\"age\""), MarkedText().find_first_not_of(" \t")) << MarkedText();
  EXPECT_NE(MarkedText().find("36"), std::string::npos) << MarkedText();

  // A click into "name": the mark follows.
  ClickInto(control, "\"name\": {");
  ASSERT_TRUE(PumpUntil([&] { return MarkedText().find("Ada") != std::string::npos; }, 10))
      << MarkedText();
  EXPECT_EQ(MarkedText().find("36"), std::string::npos);
  windowtest::SaveScreenshot("preview-sample-data");
}

}  // namespace
