// The application's commands that make documents without a file: the empty
// JSON, JSON Schema and JSON-LD documents of "New...", the sample document
// generated from a schema, the schema generated from a document, and the
// assigned root schema of a document. Each new document has a name but no
// path: its first save asks for one.

#include <wx/utils.h>

#include "app/AppValidationServices.h"
#include "app/LAppDocumentHost.h"
#include "app/NewDocuments.h"
#include "app/QuorriAppApp.h"
#include "app/QuorriCreateXMLFromSchemaDlg.h"
#include "app/SchemaFileLists.h"
#include "commands/FrameCommands.h"
#include "editor/document/LQuorriDocument.h"
#include "editor/views/LQuorriEditorParentWnd.h"
#include "frame/CMainFrame.h"
#include "jsonschema/model/JSONSchemaNode.h"

namespace {

// A sample that takes longer than this is left as far as it came.
constexpr long long kSampleDocumentTimeLimitMs = 10000;
constexpr char16_t kNewXMLDocumentName[] = u"untitled.xml";

}  // namespace

// Loads the text under a name with an empty path, then makes the document the active one. Null
// when there is no editor window or the editor gives no document, so callers test the result
// before they use it.
LQuorriDocument* QuorriAppApp::NewDocumentWithText(std::u16string_view name,
                                                   const std::u16string& text, int format,
                                                   int viewKind) {
  LQuorriEditorParentWnd* editor = EditorWindow();
  if (editor == nullptr) return nullptr;
  LQuorriDocument* document = editor->LoadDocument(u"", name, &text, format, nullptr, viewKind);
  if (document == nullptr) return nullptr;
  document->UpdateSchemaAssociation();
  if (mainFrame_->EditorTabCtrl()) mainFrame_->EditorTabCtrl()->SetSelection(0);
  editor->ActivateDocument(document, true);
  return document;
}

// Opens a template as JSON and puts the caret at the place for typing. For a schema template it
// also marks the document as a JSON Schema, which NewDocumentWithText cannot do because it knows
// only the format.
LQuorriDocument* QuorriAppApp::NewTemplateDocument(std::u16string_view name,
                                                   const std::u16string& text, bool jsonSchema) {
  LQuorriDocument* document = NewDocumentWithText(name, text, kFormatJSON, kViewNone);
  if (document == nullptr) return nullptr;
  if (jsonSchema) {
    wxBusyCursor wait;
    // The associations are copied, changed and set back as a whole, so the other fields keep their
    // values.
    LDocumentAssociations associations = document->Associations();
    associations.isJSONSchema = true;
    document->SetAssociations(associations);
  }
  // A document without an active view is still returned, only without the caret being placed.
  if (LQuorriView* view = document->GetActiveView())
    view->GoToPosition(kNewDocumentCaretLine, kNewDocumentCaretColumn, 0, 0);
  // NewDocumentWithText has already updated the association, but before isJSONSchema was set; the
  // second update works with the flag in place.
  if (jsonSchema) document->UpdateSchemaAssociation();
  return document;
}

// Reads the schema from the active view, so edits not yet saved count. Null means that the text
// gave no schema or that no document could be opened. A usable schema for which no sample was made
// still opens a document, with an empty text.
LQuorriDocument* QuorriAppApp::GenerateSampleDocument(LQuorriDocument& schemaDocument) {
  std::u16string schemaText;
  if (LQuorriView* view = schemaDocument.GetActiveView()) view->GetText(schemaText);
  std::u16string sample;
  if (!GenerateSampleDocumentText(schemaText, schemaDocument.Path(), GetIndentString(),
                                  documentHost_->DocumentLoader(), kSampleDocumentTimeLimitMs,
                                  sample))
    return nullptr;
  // A schema saved as order.json gives order-generated.json. An unsaved one has no path, so its
  // display name serves instead.
  const std::u16string name = GeneratedSampleDocumentName(
      schemaDocument.Path().empty() ? schemaDocument.DisplayName() : schemaDocument.Path());
  return NewDocumentWithText(name, sample, kFormatJSON, kViewNone);
}

// Expects the generator's wrapper with exactly one child, the schema itself; with none or several
// nothing is opened and no message is shown.
void QuorriAppApp::OpenGeneratedSchemaDocument(LJSONSchemaNode& root) {
  if (root.GetChildCount() != 1) return;
  // The tree is written out before the new document exists, so root is not needed after this line.
  const std::u16string text = GeneratedSchemaText(root, GetIndentString());
  // Opened empty and filled afterwards through SetText, then marked as modified, so that the
  // generated text counts as unsaved work.
  LQuorriDocument* document =
      NewDocumentWithText(kGeneratedSchemaDocumentName, u"", kFormatJSON, kViewNone);
  if (document == nullptr) return;
  document->SetText(text, false, false);
  document->MarkModified();
  LDocumentAssociations associations = document->Associations();
  associations.isJSONSchema = true;
  document->SetAssociations(associations);
  // Repeated because the update inside NewDocumentWithText ran on an empty text without the schema
  // flag. The analysis follows last, when text and flag are both set.
  document->UpdateSchemaAssociation();
  document->StartSchemaAnalysis();
}

void QuorriAppApp::OnCreateXMLFromSchema() {
  LCreateXMLChoice choice;
  // The choice carries data both ways: the recent schemas go into the dialog, and the changed list
  // comes back with the chosen schema and root element.
  choice.recentSchemas = options_.ValidateWithSchemaHistory;
  if (!documentHost_->Dialogs().ChooseXMLSchemaRoot(choice, validation_->XMLCatalog(),
                                                    documentLoader_.get()))
    return;
  // Stored before the check below, so the list is kept even when the choice is incomplete and no
  // document is made. A cancelled dialog leaves it as it was.
  options_.ValidateWithSchemaHistory = choice.recentSchemas;
  if (choice.schemaPath.empty() || choice.rootElement.empty()) return;
  NewDocumentWithText(
      kNewXMLDocumentName,
      XMLDocumentFromSchema(choice.schemaPath, choice.rootElement, choice.targetNamespace),
      kFormatXML, kViewNone);
}

// Registers each command with its action and, where it depends on the active document, a second
// function that sets whether it is enabled. The actions capture this, so the application object
// must outlive the command table's use of them.
void QuorriAppApp::AddNewDocumentCommands() {
  // The template of "JSON Schema" and "JSON Document" takes the editor's
  // indentation unit; "JSON-LD" keeps its tab.
  auto newJSON = [this] {
    NewTemplateDocument(kNewJSONDocumentName, NewJSONDocumentText(GetIndentString()), false);
  };
  // Shares one action with kCmdNewJSONDocument, so both give the same document.
  commands_.Add(kCmdNewFile, newJSON);
  commands_.Add(kCmdCreateXMLFromSchema, [this] { OnCreateXMLFromSchema(); });
  commands_.Add(kCmdNewJSONDocument, newJSON);
  commands_.Add(kCmdNewJSONLDDocument, [this] {
    NewTemplateDocument(kNewJSONLDDocumentName, NewJSONDocumentText(u"\t"), false);
  });
  commands_.Add(kCmdNewJSONSchemaDocument, [this] {
    NewTemplateDocument(kNewJSONSchemaDocumentName, NewJSONSchemaDocumentText(GetIndentString()),
                        true);
  });

  commands_.Add(
      kCmdGenerateSampleFromSchema,
      [this] {
        LQuorriDocument* schema = ActiveEditorDocument();
        // The action tests for a document itself and does not rely on the enabled state.
        if (schema == nullptr) return;
        wxBusyCursor wait;
        // Taken before the sample is generated, because generating makes the sample the active
        // document.
        const std::u16string schemaPath = schema->Path();
        LQuorriDocument* sample = GenerateSampleDocument(*schema);
        if (sample == nullptr) {
          documentHost_->Ask(
              u"Unable to generate JSON data from the active document.\n\n"
              u"Please make sure you are using a JSON schema with no parsing "
              u"errors.",
              LQuestion::Ok, LMessageIcon::Error);
          return;
        }
        // Ties the sample to the schema it came from. The association is updated again since the
        // path was not yet known when the document was opened.
        LDocumentAssociations associations = sample->Associations();
        associations.jsonSchemaPath = schemaPath;
        sample->SetAssociations(associations);
        sample->UpdateSchemaAssociation();
      },
      [this](LCommandState& state) {
        LQuorriDocument* document = ActiveEditorDocument();
        state.Enabled = document != nullptr && document->IsJSONSchema();
      });
  commands_.Add(
      kCmdGenerateSchemaFromDocument,
      [this] {
        LQuorriDocument* document = ActiveEditorDocument();
        // Checks only the format; that the document is not itself a schema is left to the enabled
        // state below.
        if (document == nullptr || document->Format() != kFormatJSON) return;
        wxBusyCursor wait;
        std::u16string text;
        document->GetText(text);
        // A text that is not well-formed gives no document and no message.
        if (std::unique_ptr<LJSONSchemaNode> root = GenerateSchemaFromDocumentText(text))
          OpenGeneratedSchemaDocument(*root);
      },
      [this](LCommandState& state) {
        LQuorriDocument* document = ActiveEditorDocument();
        state.Enabled =
            document != nullptr && document->Format() == kFormatJSON && !document->IsJSONSchema();
      });
  commands_.Add(
      kCmdOpenAssignedRootSchema,
      [this] {
        LQuorriDocument* document = ActiveEditorDocument();
        if (document == nullptr) return;
        // A schema held as a tree is written out into a new document, and the path lookup below is
        // skipped, even if the tree opens nothing.
        if (document->Format() == kFormatJSON && document->schemaSource.kind == kSchemaSourceTree &&
            document->schemaSource.schemaRoot) {
          // The source shares the tree; the copy keeps it alive while it is written.
          const std::shared_ptr<LJSONSchemaNode> root = document->schemaSource.schemaRoot;
          OpenGeneratedSchemaDocument(*root);
          return;
        }
        std::u16string path;
        // The path stays empty when no schema is assigned; that case ends in the message instead
        // of an opened file.
        document->GetAssignedRootSchemaPath(path);
        if (!path.empty())
          OpenDocument(path, nullptr, -1, kFormatUndetermined);
        else
          documentHost_->Ask(u"Unable to detect an assigned schema.", LQuestion::Ok,
                             LMessageIcon::Information);
      },
      [this](LCommandState& state) { state.Enabled = ActiveEditorDocument() != nullptr; });
}
