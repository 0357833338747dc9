// The document's preview: its own HTML written into a made-up preview file,
// the message without a stylesheet, and what loading and new sample data
// ask of the Preview pane.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/document/DocumentPreviewPane.h"
#include "foundation/PathUtils.h"
#include "tests/editor/DocumentTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using documenttest::DocumentFixture;

// Records the calls; made-up names are "<folder>/made-up.html".
class FakePreviewPane : public LDocumentPreviewPane {
public:
  // The path goes both ways: an empty one asks the pane for a made-up name, which is handed back
  // through the argument and the entry. The call is recorded first, so a made-up preview shows as
  // "register " with nothing after it.
  void RegisterPreview(const LQuorriDocument&, std::u16string& path,
                       LPreviewEntry& entry) override {
    calls.push_back("register " + Utf16ToUtf8(path));
    // Must be read before the next line fills the path, or a made-up file would pass for the
    // document's own.
    entry.generatedPath = path.empty();
    if (path.empty()) path = folder + u"/made-up.html";
    entry.path = path;
    registered = entry;
  }
  bool ShowPreview(const LQuorriDocument&, int mode) override {
    calls.push_back("show " + std::to_string(mode));
    return true;
  }
  void HidePreview() override { calls.push_back("hide"); }
  void ForgetDocument(const LQuorriDocument&) override { calls.push_back("forget"); }
  LEditingComponent* PreviewText() override { return nullptr; }
  void RevealPreviewLine(std::int64_t) override {}

  std::u16string folder;
  std::vector<std::string> calls;
  LPreviewEntry registered;
};

// The marker tells a missing file from an empty one in a failed comparison.
std::string ReadFile(const std::filesystem::path& path) {
  return std::filesystem::exists(path) ? testsupport::ReadWholeFile(path) : "<missing>";
}

class DocumentPreview : public ::testing::Test {
protected:
  void SetUp() override {
    pane.folder = Utf8ToUtf16(folder.path().string());
    fixture.host.previewPane = &pane;
  }
  std::u16string PathOf(const char* name) const {
    return Utf8ToUtf16((folder.path() / name).string());
  }

  // Members are destroyed in reverse order, so the pane outlives the fixture whose host points to
  // it, and the folder goes last.
  testsupport::TempFolder folder;
  FakePreviewPane pane;
  DocumentFixture fixture;
};

// The generatedPath flag decides the outcome: a made-up file is written from the text in the view,
// while a document's own file is left alone and still counts as success.
TEST_F(DocumentPreview, AnHTMLDocumentIsItsOwnPreview) {
  LQuorriDocument& document = *fixture.document;
  fixture.Open(u"<html><body>Current text</body></html>");
  document.SetTitle(u"page.htm");
  std::u16string error;

  // A made-up file receives the document's current text.
  document.preview.path = PathOf("made-up.html");
  document.preview.generatedPath = true;
  ASSERT_TRUE(document.GeneratePreview(error)) << Utf16ToUtf8(error);
  EXPECT_EQ(ReadFile(folder.path() / "made-up.html"), "<html><body>Current text</body></html>");

  // The document's own file is shown as it is: nothing is written.
  document.preview.path = PathOf("own.html");
  document.preview.generatedPath = false;
  EXPECT_TRUE(document.GeneratePreview(error));
  EXPECT_FALSE(PathExists(PathOf("own.html")));

  // Without a preview file there is nothing to make.
  document.preview.path.clear();
  EXPECT_FALSE(document.GeneratePreview(error));
}

TEST_F(DocumentPreview, WithoutAStylesheetTheMadeUpFileGoes) {
  LQuorriDocument& document = *fixture.document;
  fixture.Open(u"<a/>", kFormatXML);
  document.SetTitle(u"data.xml");
  // An older preview must exist beforehand, otherwise its removal could not be seen.
  testsupport::WriteWholeFile(folder.path() / "made-up.html", "old");
  document.preview.path = PathOf("made-up.html");
  document.preview.generatedPath = true;
  std::u16string error;
  EXPECT_FALSE(document.GeneratePreview(error));
  EXPECT_EQ(Utf16ToUtf8(error),
            "Unable to resolve path to stylesheet to generate preview.\nPlease use the Quick "
            "Association window and set a stylesheet path for the document.");
  EXPECT_FALSE(PathExists(PathOf("made-up.html")));

  // With a stylesheet but no XSLT engine: no preview and nothing to tell.
  LDocumentAssociations associations;
  associations.stylesheetPath = u"view.xsl";
  document.SetAssociations(associations);
  // Emptied so that the check below shows whether the second call reports a message of its own.
  error.clear();
  EXPECT_FALSE(document.GeneratePreview(error));
  EXPECT_TRUE(error.empty());
}

// Registering comes first and happens even with the setting off. With it on, the preview is then
// generated, and the result chooses between showing and hiding the pane.
TEST_F(DocumentPreview, LoadingRegistersMakesAndShowsThePreview) {
  const struct {
    const char* name;
    const char* file;
    bool onOpen;
    // The expected calls in order. "<own>" stands for the full path of the case's file, which is
    // not known until the temporary folder exists.
    std::vector<std::string> calls;
  } cases[] = {
      {"own HTML", "page.html", true, {"register <own>", "show 1"}},
      {"XML without stylesheet", "data.xml", true, {"register ", "hide"}},
      {"setting off", "page.html", false, {"register <own>"}},
  };
  for (const auto& c : cases) {
    DocumentFixture local;
    FakePreviewPane recorder;
    recorder.folder = Utf8ToUtf16(folder.path().string());
    local.host.previewPane = &recorder;
    local.host.options.GeneratePreviewOnOpen = c.onOpen;
    const std::u16string path = PathOf(c.file);
    // File and view hold the same text in all cases, so the outcomes differ through the file name
    // and the setting alone.
    testsupport::WriteWholeFile(folder.path() / c.file, "<html/>");
    local.Open(u"<html/>");
    // The path has to be set before the preview is prepared, because an HTML document registers
    // this very path.
    local.document->SetPath(path, true);
    local.document->PreparePreviewOnLoad();
    std::vector<std::string> expected = c.calls;
    for (std::string& call : expected)
      if (call == "register <own>") call = "register " + Utf16ToUtf8(path);
    EXPECT_EQ(recorder.calls, expected) << c.name;
    // The document must take over the path the pane settled on. For data.xml that is the made-up
    // name, not the empty path it passed in.
    EXPECT_EQ(local.document->preview.path, recorder.registered.path) << c.name;
  }
}

TEST_F(DocumentPreview, NewSampleDataReplaceTheEntryAndShowAsText) {
  fixture.Open(u"{}", kFormatJSON);
  // The old entry is forgotten before the new one is registered. The empty path in "register "
  // asks for a fresh made-up name, and the sample text travels in the entry itself.
  fixture.document->OnParseFinished(u"{\n\t\"a\": 1\n}");
  EXPECT_EQ(pane.calls, (std::vector<std::string>{"forget", "register ", "show 2"}));
  EXPECT_EQ(pane.registered.text, u"{\n\t\"a\": 1\n}");
  EXPECT_EQ(pane.registered.syntax, kPreviewSyntaxJSON);
  EXPECT_TRUE(pane.registered.generatedPath);
  EXPECT_EQ(fixture.document->preview.text, u"{\n\t\"a\": 1\n}");
}

}  // namespace
