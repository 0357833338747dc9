// The example documents offered at start-up: the folder "Examples" beside
// the program holds them; the user picks which to open, once or at every
// start.

#include "app/LUserDialogs.h"
#include "app/QuorriAppApp.h"
#include "dialogs/LSampleFilesDlg.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/document/LQuorriView.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "foundation/PathUtils.h"

namespace {

constexpr char16_t kExamplesFolder[] = u"Examples";
constexpr char16_t kDraft7Sample[] = u"/JSONSchemaDrafts/schema_draft7.json";
constexpr char16_t kInvalidSchemaSample[] = u"/JSONSchema/schema_poi_invalid.json";
constexpr char16_t kLibrarySample[] = u"/Library/library_pool.json";
// The schema pool the library sample's pools file names.
constexpr char16_t kLibrarySamplePool[] = u"1948DF5D-0765-4939-9F88-64CD3BB1D306-0";

}  // namespace

void QuorriAppApp::OfferSampleFiles() {
  // Trailing slashes go first so that the join below has exactly one: "/opt/app//" gives
  // "/opt/app/Examples".
  std::u16string folder = programFolder_;
  while (!folder.empty() && folder.back() == u'/') folder.pop_back();
  OfferSampleFilesFrom(folder + u'/' + kExamplesFolder);
}

void QuorriAppApp::OfferSampleFilesFrom(const std::u16string& samplesFolder) {
  // The folder is tested before the dialog appears, so a missing folder raises no question and
  // leaves the option as it was.
  if (!options_.ShowOpenSampleFilesDlg || !PathExists(samplesFolder)) return;
  LSampleFilesChoice choice;
  if (!documentHost_->Dialogs().ChooseSampleFiles(choice)) return;
  // Stored only once the dialog has returned true, but before the editor check, so the answer is
  // kept even when there is no editor window.
  options_.ShowOpenSampleFilesDlg = !choice.dontShowAgain;
  LQuorriEditorParentWnd* editor = EditorWindow();
  if (editor == nullptr) return;

  // Works on a copy of the associations and changes one flag, so whatever else the document is
  // associated with survives the write back.
  auto markAsSchema = [this](LQuorriDocument& document) {
    LDocumentAssociations associations = document.Associations();
    associations.isJSONSchema = true;
    document.SetAssociations(associations);
    UpdateQuickAssocPane();
  };
  if (choice.draft7Schema) {
    // A null document skips this sample only; the other choices are still tried.
    if (LQuorriDocument* document =
            OpenDocument(samplesFolder + kDraft7Sample, nullptr, -1, kFormatUndetermined)) {
      markAsSchema(*document);
      editor->SwitchActiveDocumentView(kViewJSONSchema, true);
    }
  }
  if (choice.invalidSchema) {
    if (LQuorriDocument* document =
            OpenDocument(samplesFolder + kInvalidSchemaSample, nullptr, -1, kFormatUndetermined)) {
      editor->SwitchActiveDocumentView(kViewText, true);
      // The call is a toggle, so it runs only while annotations are shown; otherwise it would
      // switch them on.
      if (LQuorriView* view = document->GetActiveView(); view && view->AreAnnotationsShown())
        view->ToggleAnnotations();
      markAsSchema(*document);
    }
  }
  if (choice.libraryPool) {
    if (LQuorriDocument* document =
            OpenDocument(samplesFolder + kLibrarySample, nullptr, -1, kFormatUndetermined)) {
      // Without a Java runtime in the program the sample's stylesheet and its
      // preview are left out.
      LDocumentAssociations associations = document->Associations();
      // This sample is not marked as a schema; it is checked against a pool, referred to by name.
      associations.schemaPoolName = kLibrarySamplePool;
      document->SetAssociations(associations);
      UpdateQuickAssocPane();
      // Must follow SetAssociations, which supplies the pool name. If the pools have not arrived
      // yet, OnSchemaPoolsLoaded repeats this call for each open document that names a pool.
      document->UpdateSchemaAssociation();
    }
  }
}
