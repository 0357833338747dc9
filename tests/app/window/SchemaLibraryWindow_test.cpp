// "Open from JSON schema library..." in the real program: typing narrows the
// list, Open stays disabled until a row is clicked, Down moves the selection
// from the search box, and the chosen schema opens as a document.

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <string>

#include "AppWindowTests.h"
#include "app/AppValidationServices.h"
#include "app/SchemaLibraryDialog.h"
#include "commands/CommandIds.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/StringConvert.h"
#include "tests/support/TempFolder.h"

namespace {

using windowtest::AppWithFrame;
using windowtest::Dialogs;
using windowtest::Pump;

// The driver works the dialog while the command runs, and the results are checked after it
// returns. The filtered list shows two of three entries, so a row number differs from the index in
// `entries`, and the last check proves that the right schema is opened.
TEST(SchemaLibraryWindow, TheSearchNarrowsTheListAndTheChosenSchemaOpens) {
  QuorriAppApp& app = AppWithFrame();
  testsupport::TempFolder folder{"schema-library"};
  LJSONSchemaCatalogEntries entries(3);
  const char* names[] = {"GeoJSON", "package.json", "tsconfig.json"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].kind = kSchemaSourceCatalog;
    entries[i].name = Utf8ToUtf16(names[i]);
    entries[i].description = u"The schema of " + entries[i].name;
    entries[i].location =
        Utf8ToUtf16(folder.Write("s" + std::to_string(i) + ".json", R"({"type": "object"})"));
  }
  // The catalogue now holds just these three entries, so the search results are known exactly.
  app.Validation().SchemaCatalog().Replace(entries);

  std::vector<std::string> shownAfterSearch;
  // These start opposite to what is expected, and 99 is no row, so a driver that did not run would
  // fail the checks.
  bool openEnabledBeforeClick = true, openEnabledAfterClick = false;
  std::size_t selectedAfterDown = 99;
  Dialogs().conversionDriver = [&](wxDialog& dialog) {
    auto& library = dynamic_cast<LQuorriOpenFromJSONSchemaLibDlg&>(dialog);
    library.SearchBox().SetFocus();
    Pump();
    wxUIActionSimulator keys;
    keys.Text(".json");
    Pump(5);
    for (const LJSONSchemaSource* source : library.ShownSources())
      shownAfterSearch.push_back(Utf16ToUtf8(source->name));
    openEnabledBeforeClick = library.OpenButton().IsEnabled();
    LSchemaLibraryList& list = library.List();
    wxUIActionSimulator mouse;
    // Half a row down from the top is the middle of the first row, here `package.json`.
    mouse.MouseMove(list.ClientToScreen(wxPoint(20, list.RowHeight() / 2)));
    Pump();
    mouse.MouseClick();
    Pump(5);
    openEnabledAfterClick = library.OpenButton().IsEnabled();
    // Clicking the row may have moved the focus, and the Down key has to be sent to the search
    // box.
    library.SearchBox().SetFocus();
    Pump();
    keys.Char(WXK_DOWN);
    Pump(5);
    // From row 0 the selection moves to row 1, `tsconfig.json`, which is the one accepted by
    // returning true.
    if (list.Selection().size() == 1) selectedAfterDown = *list.Selection().begin();
    return true;
  };
  ASSERT_TRUE(app.ExecuteCommand(kCmdOpenFromSchemaLibrary));
  // The driver refers to locals of this test, so it must not outlive them.
  Dialogs().conversionDriver = nullptr;
  Pump(10);

  EXPECT_EQ(shownAfterSearch, (std::vector<std::string>{"package.json", "tsconfig.json"}));
  EXPECT_FALSE(openEnabledBeforeClick);
  EXPECT_TRUE(openEnabledAfterClick);
  EXPECT_EQ(selectedAfterDown, 1u) << "Down from the first row";
  EXPECT_NE(app.EditorWindow()->FindDocumentByPath(entries[2].location), nullptr)
      << "tsconfig.json was chosen";
  app.CloseAllDocuments();
  Pump();
}

}  // namespace
